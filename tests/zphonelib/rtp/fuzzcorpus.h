/*
 * Loads all inputs into memory first, then calls the target once with each input unchanged and
 * once with each mutant. The target returns nothing and the result is 0 in any case, so it must
 * report a failure by ending the process, as with abort().
 */
#pragma once

// Shared driver of the fuzz mains: feeds every file of the given paths
// (folders are walked one level) to the target, then, with --mutations N,
// N seeded random mutations of them (bit flips, truncations, byte
// insertions and splices).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

inline int runFuzzCorpus(int argc, char **argv, const std::function<void(const uint8_t *, size_t)> &target)
{
    std::vector<std::vector<uint8_t>> inputs;
    long mutations = 0;
    // A file that can't be opened counts as an empty input.
    auto addFile = [&](const std::string &path) {
        std::ifstream f(path, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::atol(argv[++i]);
            continue;
        }
        struct stat st {};
        if (stat(argv[i], &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            DIR *d = opendir(argv[i]);
            // A folder that can't be opened ends the loop at once; names with a leading dot, "."
            // and ".." among them, are skipped.
            while (dirent *e = d ? readdir(d) : nullptr) {
                if (e->d_name[0] != '.')
                    addFile(std::string(argv[i]) + "/" + e->d_name);
            }
            if (d)
                closedir(d);
        } else {
            addFile(argv[i]);
        }
    }
    // At least one input, if only an empty one, is needed: the modulo by inputs.size() below would
    // otherwise divide by zero.
    if (inputs.empty())
        inputs.emplace_back();
    // For an empty input data() may be null, so the target must accept null with size 0.
    for (const auto &in : inputs)
        target(in.data(), in.size());

    // The fixed seed repeats the same mutants as long as the inputs and their order stay the same.
    std::mt19937 rng(20261214);
    for (long m = 0; m < mutations; ++m) {
        // A copy, so edits never pile up in the corpus; the 1 to 4 edits of one mutant do build on
        // each other.
        std::vector<uint8_t> v = inputs[rng() % inputs.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 5) {
            case 0:
                if (!v.empty())
                    v[rng() % v.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                // The new length is 0 to size - 1, so this always shortens.
                if (!v.empty())
                    v.resize(rng() % v.size());
                break;
            case 2:
                v.insert(v.begin() + static_cast<long>(v.empty() ? 0 : rng() % v.size()), static_cast<uint8_t>(rng()));
                break;
            case 3:
                if (!v.empty())
                    v[rng() % v.size()] = static_cast<uint8_t>(rng());
                break;
            default: {
                const auto &other = inputs[rng() % inputs.size()];
                if (!other.empty()) {
                    const size_t from = rng() % other.size();
                    v.insert(v.end(), other.begin() + static_cast<long>(from), other.end());
                }
                break;
            }
            }
        }
        target(v.data(), v.size());
    }
    std::printf("%zu corpus inputs and %ld mutations checked\n", inputs.size(), mutations);
    return 0;
}
