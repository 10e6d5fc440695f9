/* The yardstick for tools/measure.sh: the least an SDL2 card program can do. It opens a
 * 1280x720 window with the software renderer (framebuffer acceleration off, as the game), paints
 * a felt and 52 card rectangles, and waits for events until closed.
 *
 * Build: cc -O2 tools/bare_window.c $(pkg-config --cflags --libs sdl2) -o bare_window
 * With MINDI_LAUNCH_NS (nanoseconds since the epoch, taken just before the program was started)
 * it prints "First picture after N ms" once the first frame is presented. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void paint(SDL_Renderer* r) {
    SDL_SetRenderDrawColor(r, 20, 110, 60, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < 52; ++i) {
        SDL_Rect card = {40 + (i % 13) * 92, 60 + (i / 13) * 160, 84, 140};
        SDL_SetRenderDrawColor(r, 250, 248, 240, 255);
        SDL_RenderFillRect(r, &card);
        SDL_SetRenderDrawColor(r, i % 2 ? 200 : 30, 30, 30, 255);
        SDL_RenderDrawRect(r, &card);
    }
    SDL_RenderPresent(r);
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : NULL;
    if (!r) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    paint(r);
    const char* launch = getenv("MINDI_LAUNCH_NS");
    if (launch) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec - atoll(launch);
        printf("First picture after %lld ms\n", ns / 1000000);
        fflush(stdout);
    }
    SDL_Event ev;
    while (SDL_WaitEvent(&ev)) {
        if (ev.type == SDL_QUIT) break;
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) paint(r);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
