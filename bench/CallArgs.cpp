// Defined apart from both kinds of block, so that each reads it the same way.
#include "bench/CallPath.h"

namespace {
std::uint32_t closestChar = 0;
}

CallArgs callArgs{
    {0.5f, 0.25f, 0.125f, 0.0625f, 200, 100, 50, 255},
    {11, 0.5f, 0.5f, 0.00304f, 0.0047f, 0.0f, -1, -1, -1, 230},
    {9.8f, 19.8f, 0.8f, 10.2f, 20.2f, 1.2f},
    {10.0f, 20.0f, 1.0f, &closestChar},
    {1, 9},
};
