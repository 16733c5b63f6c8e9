#!/usr/bin/env python3
"""Games from won 4-man endings: Varno with Syzygy tables against an engine
without them (Stockfish by default), through python-chess, and Varno's
analysis of drawn 4-man positions.

    PYTHONPATH=/path/to/python-chess tools/tablebase_games.py \
        --varno build/varno --tables DIR [--games-per-ending 5] [--movetime 0.1]
        [--endings KQvKR,KRvKP,KBNvK,KPvK]

The start positions are drawn at random (seeded) from positions that the
tables call won for the side to move within the fifty-move rule, with at
least --min-dtz plies to the next capture, pawn move or mate (--min-dtz-pawn
for KPvK, whose count starts again at every pawn move); Varno has the
winning side.  A game ends in mate, a draw by rule (fifty moves, threefold,
material) or after --max-plies.  It prints one line per game and the
totals; python-chess's own prober (chess.syzygy) chooses the positions.
Only the defender claims draws, before its move, as the rules allow: the
fifty-move rule once its move would complete the 100th ply, threefold
repetition.
"""
import argparse
import random
import sys

import chess
import chess.engine
import chess.syzygy

ENDINGS = {
    "KQvKR": (chess.QUEEN, None, chess.ROOK),
    "KRvKP": (chess.ROOK, None, chess.PAWN),
    "KBNvK": (chess.BISHOP, chess.KNIGHT, None),
    "KPvK": (chess.PAWN, None, None),
}

# Drawn positions for the analysis check (side to move, result 0).
DRAWN = [
    "8/8/4k3/8/8/3K4/3R4/6r1 w - - 0 1",        # KRvKR
    "8/8/8/3k4/8/8/3P4/3K4 b - - 0 1",         # KPvK, the defender in front
    "8/8/8/4k3/8/1B6/8/K6b w - - 0 1",         # KBvKB
    "8/8/8/8/2k5/8/1p6/1K2N3 w - - 0 1",       # KNvKP
    "7k/8/6KP/8/8/8/8/8 b - - 0 1",           # rook's pawn, the king in the corner
]


def random_position(rng, ending, tables, min_dtz):
    strong, second, weak = ENDINGS[ending]
    while True:
        board = chess.Board(None)
        colour = rng.choice([chess.WHITE, chess.BLACK])
        squares = rng.sample(range(64), 4)
        board.set_piece_at(squares[0], chess.Piece(chess.KING, colour))
        board.set_piece_at(squares[1], chess.Piece(chess.KING, not colour))
        board.set_piece_at(squares[2], chess.Piece(strong, colour))
        if second is not None:
            board.set_piece_at(squares[3], chess.Piece(second, colour))
        if weak is not None:
            board.set_piece_at(squares[3], chess.Piece(weak, not colour))
        board.turn = colour
        if not board.is_valid() or board.is_game_over():
            continue
        if any(chess.square_rank(s) in (0, 7) for s in board.pieces(chess.PAWN, chess.WHITE) |
               board.pieces(chess.PAWN, chess.BLACK)):
            continue
        try:
            if tables.probe_wdl(board) != 2 or tables.probe_dtz(board) < min_dtz:
                continue
        except chess.syzygy.MissingTableError:
            continue
        return board


def play(varno, opponent, board, movetime, max_plies):
    """Plays to the end; only the defender claims a draw (fifty moves or
    threefold repetition), before its move, as the rules let it."""
    winner = board.turn
    plies = 0
    while plies < max_plies:
        if board.is_game_over():
            break
        if board.turn != winner:
            if board.can_claim_fifty_moves():
                return "fifty_moves", plies
            if board.can_claim_threefold_repetition():
                return "threefold_repetition", plies
        engine = varno if board.turn == winner else opponent
        result = engine.play(board, chess.engine.Limit(time=movetime))
        board.push(result.move)
        plies += 1
    outcome = board.outcome()
    if outcome is not None and outcome.winner == winner:
        return "mate", plies
    if outcome is not None:
        return outcome.termination.name.lower(), plies
    return "unfinished", plies


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--varno", required=True)
    parser.add_argument("--opponent", default="/usr/games/stockfish")
    parser.add_argument("--tables", required=True)
    parser.add_argument("--games-per-ending", type=int, default=5)
    parser.add_argument("--movetime", type=float, default=0.1)
    parser.add_argument("--min-dtz", type=int, default=20)
    # A pawn ending's count starts again at every pawn move: its DTZ is small.
    parser.add_argument("--min-dtz-pawn", type=int, default=5)
    parser.add_argument("--endings", default=",".join(ENDINGS))
    # The same games with Varno playing without its tables, for comparison.
    parser.add_argument("--varno-without-tables", action="store_true")
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--seed", type=int, default=27)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    tables = chess.syzygy.open_tablebase(args.tables)
    varno = chess.engine.SimpleEngine.popen_uci(args.varno)
    varno.configure({"SyzygyPath": "" if args.varno_without_tables else args.tables, "OwnBook": False})
    opponent = chess.engine.SimpleEngine.popen_uci(args.opponent)
    opponent.configure({"Threads": 1, "Hash": 16})

    converted = played = 0
    for ending in args.endings.split(","):
        min_dtz = args.min_dtz_pawn if ending == "KPvK" else args.min_dtz
        for _ in range(args.games_per_ending):
            board = random_position(rng, ending, tables, min_dtz)
            start = board.fen()
            dtz = tables.probe_dtz(board)
            end, plies = play(varno, opponent, board, args.movetime, args.max_plies)
            played += 1
            converted += end == "mate"
            print(f"{ending:6} {start:40} dtz {dtz:3}  {end:22} after {plies:3} plies", flush=True)
    print(f"won endings converted to mate: {converted} of {played}")

    shown_draws = 0
    for fen in DRAWN:
        board = chess.Board(fen)
        assert tables.probe_wdl(board) == 0, fen
        info = varno.analyse(board, chess.engine.Limit(depth=12))
        score = info["score"].relative
        shown_draws += score == chess.engine.Cp(0)
        print(f"drawn  {fen:40} Varno's analysis: {score} at depth {info.get('depth')}", flush=True)
    print(f"drawn positions analysed as a draw: {shown_draws} of {len(DRAWN)}")
    varno.quit()
    opponent.quit()
    return 0 if converted == played and shown_draws == len(DRAWN) else 1


if __name__ == "__main__":
    sys.exit(main())
