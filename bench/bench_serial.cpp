// The serial driver's own cost of a 6000-byte frame written one byte per
// OUTCHR call, as a transmission writes it, through a real pseudo-terminal
// that a reader thread keeps empty. A pseudo-terminal does not pace the
// bytes, so what is measured is the driver's and the kernel's share alone.
// At 1200 baud a byte (10 bits) takes 8.3 ms on the line: the driver should
// stay below 1 % of that, and below 10 % at 115200 baud.

#include "link/serial/comm_port.h"
#include "tests/support/pty.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

void BM_FrameOneBytePerCall(benchmark::State& state)
{
    const long baud = state.range(0);
    testsupport::PseudoTerminal pty;
    if (!pty.ok()) {
        state.SkipWithError(pty.error().c_str());
        return;
    }
    testsupport::ScopedEnv com1("LUMORA_COM1", pty.slaveName());
    if (!serial::INIT_PORT("COM1", baud, 8, 0, 1, 6000)) {
        state.SkipWithError("the pseudo-terminal did not open as COM1");
        return;
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load())
            (void)pty.read(1 << 16, std::chrono::milliseconds(20));
    });

    std::string frame(6000, ' ');
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<char>(0x20 + i % 95);

    std::chrono::nanoseconds spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (char ch : frame)
            benchmark::DoNotOptimize(serial::OUTCHR(std::string_view(&ch, 1)));
        spent += std::chrono::steady_clock::now() - start;
    }
    serial::UNINT_PORT();
    done = true;
    reader.join();

    const double bytes =
        static_cast<double>(state.iterations()) * static_cast<double>(frame.size());
    const double nsPerByte = static_cast<double>(spent.count()) / bytes;
    const double lineNsPerByte = 10.0 * 1e9 / static_cast<double>(baud);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["ns_per_byte"] = nsPerByte;
    state.counters["percent_of_line_time"] = 100.0 * nsPerByte / lineNsPerByte;
}

BENCHMARK(BM_FrameOneBytePerCall)->Arg(1200)->Arg(115200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
