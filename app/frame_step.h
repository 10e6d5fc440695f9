#pragma once

// How the window's loop turns the real time since its last frame into the next frame.
struct FrameStep {
    double rest = 0;   // time the clocks cover without a frame (see Engine::passRest)
    double frame = 0;  // the frame's own step
};

// `elapsed`: real seconds since the last frame; `rested`: how long the loop chose to wait for
// events or a deadline (0 while anything moves); `fps`: the frame rate it runs at.
// A stall (a dragged window, a slow disk) must not jump the game far ahead, but a wait the loop
// chose is time the clocks have to cover. After a rest the frame itself is one frame period, so
// an animation the waking input starts plays from its beginning.
FrameStep windowFrameStep(double elapsed, double rested, int fps);
