// The network layer that turns class scores for each step of a sequence into a label, which OpenCV lacks.
#pragma once

constexpr const char* kCtcGreedyDecoderType = "CTCGreedyDecoder";

// The layer takes steps x samples x classes, the last class being the blank. It gives samples x steps: each
// sample's best classes without repeats and blanks, padded with -1. Registering it again does nothing.
void lwcvRegisterCtcGreedyDecoder();
