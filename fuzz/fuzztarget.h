#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A fuzz target is two functions, compiled both into its libFuzzer program
// (libfuzzer.cpp) and into its replay test (replay.cpp), so that an input
// that once went wrong goes through exactly the same code on every test run.

// Called once, before any input: makes the application object and whatever
// the target keeps between inputs.
void FuzzInit(int *argc, char ***argv);
// Runs one input. Whatever must always hold is checked with FUZZ_CHECK.
void FuzzOne(const std::uint8_t *data, std::size_t size);

// Ends the process (a finding for libFuzzer, a failed replay test) when a
// property that must hold for every input does not.
#define FUZZ_CHECK(cond)                                                                             \
    do {                                                                                             \
        if (!(cond)) {                                                                               \
            std::fprintf(stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, #cond);      \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)
