// Cost of the number layer on the paths that run every frame or every payout: amount labels,
// stored-text writes and reads of the balance, and balance arithmetic. Each should stay well
// under a microsecond per call.

#include <array>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "core/AmountNotation.h"
#include "engine/text/BigAmount.h"

namespace bd {
namespace {

constexpr std::array<int32_t, 8> kCoinValues{7, 999, 1234, 12345, 999999, 12345678, 1000000000, 2147483647};

const std::array<BigAmount, 8>& Amounts() {
  static const std::array<BigAmount, 8> amounts{
      BigAmount(0),       BigAmount(12.5),    BigAmount(12345),   BigAmount(1234567),
      BigAmount(1.0, 15), BigAmount(1.5, 20), BigAmount(2.5, 21), BigAmount(-9.87, 40),
  };
  return amounts;
}

void BM_FormatAmount(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    std::string text = FormatAmount(kCoinValues[i++ % kCoinValues.size()]);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatAmount);

void BM_FormatBigAmount(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    std::string text = FormatBigAmount(Amounts()[i++ % Amounts().size()]);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatBigAmount);

void BM_ToStoredText(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    std::string text = Amounts()[i++ % Amounts().size()].ToStoredText();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ToStoredText);

void BM_ParseStoredText(benchmark::State& state) {
  std::array<std::string, 8> texts;
  for (size_t k = 0; k < texts.size(); ++k) texts[k] = Amounts()[k].ToStoredText();
  size_t i = 0;
  for (auto _ : state) {
    auto amount = BigAmount::ParseStoredText(texts[i++ % texts.size()]);
    benchmark::DoNotOptimize(amount);
  }
}
BENCHMARK(BM_ParseStoredText);

// A payout into a whole balance (the exact integer path), and into a huge balance (the
// mantissa path).
void BM_BigAmountAdd(benchmark::State& state) {
  BigAmount balance = state.range(0) == 0 ? BigAmount(100) : BigAmount(2.5, 21);
  BigAmount payout(1234);
  for (auto _ : state) {
    balance += payout;
    benchmark::DoNotOptimize(balance);
  }
}
BENCHMARK(BM_BigAmountAdd)->Arg(0)->Arg(1);

void BM_BigAmountCompare(benchmark::State& state) {
  BigAmount balance(123456789);
  size_t i = 0;
  for (auto _ : state) {
    bool affordable = balance >= Amounts()[i++ % Amounts().size()];
    benchmark::DoNotOptimize(affordable);
  }
}
BENCHMARK(BM_BigAmountCompare);

}  // namespace
}  // namespace bd
