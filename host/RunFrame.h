#pragma once

// One pass of the thread body: every feature at its place in the frame.
void RunFrame();
