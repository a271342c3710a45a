// bit_flips IN OUT SEED COUNT: writes IN to OUT with COUNT bits flipped at places drawn from
// SEED, the same places for the same seed on every machine (a bit flipped twice is flipped
// back). The damaged-data tests make their fixtures with it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s IN OUT SEED COUNT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || bytes.empty()) {
        std::fprintf(stderr, "%s cannot be read or is empty\n", argv[1]);
        return 1;
    }
    std::mt19937_64 random(std::strtoull(argv[3], nullptr, 10));
    const unsigned long count = std::strtoul(argv[4], nullptr, 10);
    for (unsigned long n = 0; n < count; ++n) {
        const uint64_t bit = random() % (uint64_t(bytes.size()) * 8);
        bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
