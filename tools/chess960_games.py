#!/usr/bin/env python3
"""Chess960 games of Varno against Stockfish at a low level, as a GUI plays
them: through python-chess, with Varno over UCI (popen_uci, UCI_Chess960)
or over xboard (popen_xboard, "variant fischerandom"), from random start
arrangements, colours alternating.  python-chess checks every move Varno
sends against the rules; a move it does not take, an engine that dies and
a game without an end are counted.  Prints one line a game and a summary;
the PGN goes to --pgn.

    PYTHONPATH=<python-chess checkout> tools/chess960_games.py --varno build/varno \\
        --protocol uci --games 10 --elo 1500 --movetime 0.2

Needs python-chess and the Debian package stockfish.  Exit status 0 when no
game had an illegal move or a crash, 1 otherwise.
"""
import argparse
import random
import sys

import chess
import chess.engine
import chess.pgn


def open_varno(command, protocol, cwd):
    if protocol == "uci":
        return chess.engine.SimpleEngine.popen_uci(command, cwd=cwd)
    return chess.engine.SimpleEngine.popen_xboard(command, cwd=cwd)


def play_game(args, number, rng):
    arrangement = rng.randrange(960)
    board = chess.Board.from_chess960_pos(arrangement)
    varno_white = number % 2 == 0
    varno = open_varno(args.varno, args.protocol, args.cwd)
    stockfish = chess.engine.SimpleEngine.popen_uci(args.stockfish)
    stockfish.configure({"UCI_LimitStrength": True, "UCI_Elo": args.elo})
    game = chess.pgn.Game()
    game.setup(board)
    game.headers["White"] = "Varno" if varno_white else "Stockfish %d" % args.elo
    game.headers["Black"] = "Stockfish %d" % args.elo if varno_white else "Varno"
    game.headers["Variant"] = "Chess960"
    node = game
    trouble = ""
    castles = {"Varno": 0, "Stockfish": 0}
    limit = chess.engine.Limit(time=args.movetime)
    try:
        while not board.is_game_over(claim_draw=True) and board.ply() < args.max_plies:
            varno_to_move = board.turn == (chess.WHITE if varno_white else chess.BLACK)
            engine = varno if varno_to_move else stockfish
            result = engine.play(board, limit)
            if result.move is None or result.move not in board.legal_moves:
                trouble = "illegal move %s" % result.move
                break
            if board.is_castling(result.move):
                castles["Varno" if varno_to_move else "Stockfish"] += 1
            node = node.add_variation(result.move)
            board.push(result.move)
    except chess.engine.EngineTerminatedError as error:
        trouble = "crash: %s" % error
    except chess.engine.EngineError as error:
        trouble = "illegal move: %s" % error
    finally:
        for engine in (varno, stockfish):
            try:
                engine.quit()
            except chess.engine.EngineError:
                pass
    outcome = board.outcome(claim_draw=True)
    game.headers["Result"] = outcome.result() if outcome else "*"
    return {
        "arrangement": arrangement,
        "varno_white": varno_white,
        "result": game.headers["Result"],
        "plies": board.ply(),
        "trouble": trouble,
        "castles": castles,
        "pgn": str(game),
        "termination": outcome.termination.name if outcome else "unfinished",
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--varno", default="build/varno")
    parser.add_argument("--cwd", default=None, help="Varno's working directory")
    parser.add_argument("--protocol", choices=["uci", "xboard"], default="uci")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--elo", type=int, default=1500)
    parser.add_argument("--games", type=int, default=10)
    parser.add_argument("--movetime", type=float, default=0.2)
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--pgn", default=None)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    points = 0.0
    bad = 0
    castled = 0
    pgn = []
    for number in range(args.games):
        g = play_game(args, number, rng)
        pgn.append(g["pgn"])
        score = {"1-0": 1.0, "0-1": 0.0}.get(g["result"], 0.5)
        points += score if g["varno_white"] else 1.0 - score
        bad += bool(g["trouble"])
        castled += g["castles"]["Varno"] > 0
        print("game %2d: arrangement %3d, Varno %s, %s %s, %d plies, castled Varno %d Stockfish %d%s"
              % (number + 1, g["arrangement"], "white" if g["varno_white"] else "black", g["result"],
                 g["termination"], g["plies"], g["castles"]["Varno"], g["castles"]["Stockfish"],
                 ", " + g["trouble"] if g["trouble"] else ""), flush=True)
    print("%s: %d games, Varno %.1f points, %d with an illegal move or a crash, Varno castled in %d"
          % (args.protocol, args.games, points, bad, castled))
    if args.pgn:
        with open(args.pgn, "w") as out:
            out.write("\n\n".join(pgn) + "\n")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
