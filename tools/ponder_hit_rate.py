#!/usr/bin/env python3
"""Ponder hit rate of Varno from XBoard debug logs (match.sh -ponder writes
them as segN.debug), with Varno as the first engine.

Thinking lines between one of Varno's moves and the opponent's reply come
from its ponder search.  After the reply, a search that goes on (a hit)
keeps counting its nodes; a new search (a miss) starts again from a few
nodes.  A ponder search that had already ended (a mate found, a single
legal move) prints nothing more after a hit: its move comes at once.

Usage: ponder_hit_rate.py seg1.debug [seg2.debug ...]"""
import re
import sys

THINKING = re.compile(r'^(\d+) <first :\s*\d+\s+-?\d+\s+\d+\s+(\d+) ')
ENGINE_MOVE = re.compile(r'^(\d+) <first : move ')
OPPONENT_MOVE = re.compile(r'^(\d+) >first : [a-h][1-8][a-h][1-8][qrbn]?$')
AT_ONCE_MS = 50

hits = misses = played_at_once = unclear = engine_moves = 0
for path in sys.argv[1:]:
    state, pondered, last_nodes, after, replied_at = None, False, 0, [], 0
    for line in open(path, errors='replace'):
        line = line.rstrip('\n')
        m = ENGINE_MOVE.match(line)
        if m:
            engine_moves += 1
            if state == 'answer' and pondered:
                if any(n < last_nodes for n in after):
                    misses += 1
                elif after:
                    hits += 1
                elif int(m.group(1)) - replied_at < AT_ONCE_MS:
                    played_at_once += 1
                else:
                    unclear += 1
            state, pondered, last_nodes, after = 'ponder', False, 0, []
            continue
        m = OPPONENT_MOVE.match(line)
        if m and state == 'ponder':
            state, after, replied_at = 'answer', [], int(m.group(1))
            continue
        t = THINKING.match(line)
        if t and state == 'ponder':
            pondered, last_nodes = True, int(t.group(2))
        elif t and state == 'answer':
            after.append(int(t.group(2)))

decided = hits + played_at_once + misses
print(f"engine moves {engine_moves}; answered after pondering {decided + unclear}: "
      f"hits {hits} + {played_at_once} played at once, misses {misses}, unclear {unclear}; "
      f"hit rate {(hits + played_at_once) / max(1, decided):.1%}")
