/*
 * Linear congruential generator: equal seeds repeat the sequence, results run 0 to 32767.
 */
#include "common/common.h"

static uint32_t s_randomState;

void seedRandom(uint32_t seed) {
    s_randomState = seed;
}

int nextRandom() {
    s_randomState = s_randomState * 214013u + 2531011u;
    return (int)((s_randomState >> 16) & 0x7FFF);
}
