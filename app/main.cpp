/*
 * Calls useSteadyHeap before the argument vector allocates, then returns runApp's result as the
 * exit status.
 */
#include <SDL.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "platform/heap_room.h"

int main(int argc, char** argv) {
    engine::useSteadyHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    return runApp(args);
}
