// Search: transposition table, iterative deepening and root search,
// alpha-beta, quiescence, time management, thinking output and game log.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "position/position.h"

namespace varno {

// --- Iterative deepening and results ---------------------------------------
extern Move rootBestMove;
extern float rootBestScore;
extern int iterationDepth;
extern int64_t solutionTime;
extern int64_t solutionNodes;
extern Move expectedMove;
extern uint64_t moves, qMoves, Pos, qPos;
extern std::atomic<uint8_t> abortSearch;
// Taken just after the table clear; the benchmarks time searches from it.
extern int64_t rateStartTime;
// Root best score of the last iteration that did not end the search.
extern float previousBestScore;
// Root moves left after the last iteration (illegal ones deleted).
extern int rootMoveCount;
void iterate(int maxDepth);

float alphaBeta(Position* pos, int nullReduction, bool verify, float alpha, float beta, int depth);
float quiesce(Position* pos, float alpha, float beta);

// --- Time management ---------------------------------------------------------
extern int64_t remainingTime[3];
extern int32_t movesToGo[3];
extern int runningClock;
extern int64_t softTimeLimit, hardTimeLimit, searchStartTime;
void resetClocks();
void timeStep();

// --- Thinking output and game log -------------------------------------------
extern bool postEnabled;
extern bool gameLogEnabled;
extern FILE* gameLogFile;
void printThinking(Move head, float score, int depth);
void openGameLog();
void writeBoardDiagram(const Position* pos, FILE* file);
char* positionLine(const Position* pos, char* out);

}  // namespace varno
