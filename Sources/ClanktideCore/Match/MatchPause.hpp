#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// The match has finished and its result has been reported or cancelled: nothing left to pause.
bool resultPresented(const Match& m);
// Raises the presentation generation and drops the result hold, so the result never reports.
void cancelPresentation(Match& m);

void togglePause(Match& m);
void setPaused(Match& m, bool paused);
void pauseForHost(Match& m);
void forcePause(Match& m);
void handleFocusLoss(Match& m, bool preservingCheckpoint);
void clearInputAndPause(Match& m);
void clearCheckpointInput(Match& m);
void presentationDidHide(Match& m);
void presentationDidShow(Match& m);

} // namespace clanktide
