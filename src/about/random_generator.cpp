#include "about/random_generator.h"

#include <chrono>
#include <utility>

namespace koropon {
namespace {

// The finaliser of SplitMix64: a bijection of 64-bit values that spreads every input bit.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kInitialState = 0x6B6F726F706F6E00ull;  // fixed start, as any other

}  // namespace

SeedClock SystemSeedClock() {
  return [] {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  };
}

RandomGenerator::RandomGenerator(SeedClock clock)
    : clock_(std::move(clock)), state_(kInitialState) {}

void RandomGenerator::Reseed() {
  // For a fixed clock reading this is a bijection of the state followed by a step of the
  // sequence, so equal readings keep moving it forward.
  state_ = Mix(state_ ^ Mix(clock_() + kGolden)) + kGolden;
}

float RandomGenerator::Next() {
  state_ += kGolden;
  const std::uint64_t bits = Mix(state_) >> 40;  // 24 bits
  return static_cast<float>(bits) / 16777216.0f;
}

}  // namespace koropon
