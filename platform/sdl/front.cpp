// SDL front end: see sdl_*.cpp
