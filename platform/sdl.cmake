# The Linux game on SDL2.
