// Placeholder definitions until the top-ten file and the score reports land.
#include "shell/yacht_window.h"

#include <cstring>

// Gives the window's score and report methods minimal bodies, so that their callers link.
// reports.cpp and topscores.cpp define the same methods, so a program can link either this file or
// those two.
void TYachtWindow::BuildScoreFilePath() { std::strcpy(ScoreFilePath, "C:\\WINDOWS\\dmkel30a.dat"); }
void TYachtWindow::LoadTopScores() { std::strcpy(TopScoreTable[0].Name, "TopScore"); }
void TYachtWindow::UpdateTopTen() {}
void TYachtWindow::SaveTopScores() {}
void TYachtWindow::ShowGameOver() { MessageBox(GetHandle(), "", "Game Over", MB_OK); }
void TYachtWindow::ComputeStandings() {}
void TYachtWindow::ShowTopTen(bool) {}
void TYachtWindow::ShowCurrentTotals() {}
void TYachtWindow::CmTopTenScores() { ShowTopTen(false); }
