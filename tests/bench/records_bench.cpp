// Time of the number conversions of text records: reading a work-file record
// (four 16-character free-form items) and a data-file row of short decimals
// (also as a spreadsheet saves it with semicolons and decimal commas), the
// fixed fields of the reports and the free-form item of the work files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "intake/spreadsheet.hpp"
#include "records/records.hpp"
#include "records/render.hpp"
#include "records/scratch_dir.hpp"

namespace {

// Magnitudes from 2^-10 to 2^17 of either sign, as the reports and work
// files mostly hold, and their logarithms.
std::vector<float> typical_values(std::size_t n) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> exponent(-10.0f, 17.0f);
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::exp2(exponent(rng));
        values[i] = i % 4 == 3 ? std::log(v) : (i % 7 == 0 ? -v : v);
    }
    return values;
}

// Values as the work files mostly hold them: data values of five
// significant digits, log-normally spread around 20 (most of them between 1
// and 1000), each followed by its natural logarithm.
std::vector<float> work_file_values(std::size_t n) {
    std::mt19937 rng(1213);
    std::lognormal_distribution<double> data(3.0, 1.5);
    std::vector<float> values(n);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        char text[32];
        std::snprintf(text, sizeof text, "%.5g", data(rng));
        values[i] = std::strtof(text, nullptr);
        values[i + 1] = std::log(values[i]);
    }
    return values;
}

constexpr int records_in_file = 4096;

// Rewinds the file and fills the read buffer again, outside the timing.
void start_again(benchmark::State& state, records::File& file) {
    state.PauseTiming();
    file.rewind();
    file.peek(records::Where::current());
    state.ResumeTiming();
}

// Reads one record of four values per iteration from a work file written by
// the free-form writer, rewinding at its end: values of the reports' range
// (argument 0) or of the work files' (argument 1).
void BM_ReadWorkRecord(benchmark::State& state) {
    testing_support::ScratchDir scratch;
    records::File file;
    file.open(scratch.file("records.txt"));
    const std::vector<float> values = state.range(0) == 0 ? typical_values(4 * records_in_file)
                                                          : work_file_values(4 * records_in_file);
    for (int i = 0; i < records_in_file; ++i)
        records::write_list(file, {values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]});
    file.rewind();
    float site[4];
    int left = records_in_file;
    for (auto _ : state) {
        if (left-- == 0) {
            start_again(state, file);
            left = records_in_file - 1;
        }
        records::read_list(file, site);
        benchmark::DoNotOptimize(site);
    }
    file.close();
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ReadWorkRecord)->Arg(0)->Arg(1);

// Reads one data-file row of 100 values with one decimal and a site number,
// as the data rows are read, bound to its record: from a comma file
// (argument 0), from the same table as a spreadsheet saves it with semicolons
// and decimal commas (argument 1), or from the comma file with 1 % of its
// values left empty (argument 2).
void BM_ReadDataRow(benchmark::State& state) {
    constexpr int per_row = 101;
    const bool semicolons = state.range(0) == 1, empty = state.range(0) == 2;
    const char separator = semicolons ? ';' : ',', point = semicolons ? ',' : '.';
    testing_support::ScratchDir scratch;
    {
        std::mt19937 rng(17);
        std::string rows = semicolons ? "Site;" : "Site,";
        for (int i = 0; i < records_in_file / 8; ++i) {
            rows += "\r\n";
            for (int j = 0; j < per_row - 1; ++j) {
                const std::string value = std::to_string(rng() % 5000) + point + std::to_string(rng() % 10);
                rows += (empty && rng() % 100 == 0 ? std::string() : value) + separator;
            }
            rows += std::to_string(i / 4 + 1);
        }
        records::File file;
        file.open(scratch.file("records.txt"));
        records::write_line(file, rows);
        file.close();
    }
    records::File file;
    file.open(scratch.file("records.txt"));
    intake::SpreadsheetReading spreadsheet;
    intake::read_as_comma_file(file, spreadsheet);
    char header[1];
    records::read_text(file, header);
    float row[per_row];
    bool nulls[per_row] = {};
    int left = records_in_file / 8;
    for (auto _ : state) {
        // The file is read again from its start within the timing, so that
        // the time of reading its bytes (and of their translation) is
        // shared out among its rows.
        if (left-- == 0) {
            file.rewind();
            records::read_text(file, header);
            left = records_in_file / 8 - 1;
        }
        const records::RowRead read = records::read_row(file, row, nulls);
        if (read.nulls > 0) std::fill_n(nulls, per_row, false);
        benchmark::DoNotOptimize(row);
    }
    file.close();
    state.SetItemsProcessed(state.iterations() * per_row);
}
BENCHMARK(BM_ReadDataRow)->Arg(0)->Arg(1)->Arg(2);

// One fixed w.d field per iteration.
void BM_RenderFixed(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), d = static_cast<int>(state.range(1));
    const std::vector<float> values = typical_values(records_in_file);
    char out[32];
    std::size_t i = 0;
    for (auto _ : state) {
        records::render_fixed(out, values[i++ % records_in_file], w, d);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFixed)->Args({15, 6})->Args({15, 7})->Args({9, 6});

// One 16-character free-form item per iteration: values of the reports'
// range (argument 0) or of the work files' (argument 1).
void BM_RenderFreeReal(benchmark::State& state) {
    const std::vector<float> values =
        state.range(0) == 0 ? typical_values(records_in_file) : work_file_values(records_in_file);
    char out[records::free_real_width];
    std::size_t i = 0;
    for (auto _ : state) {
        records::render_free_real(out, values[i++ % records_in_file]);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFreeReal)->Arg(0)->Arg(1);

// Writes one work-file record of four values per iteration, as the work
// files are written; the file is rewound, which writes out the buffer,
// outside the timing before the buffer fills.
void BM_WriteWorkRecord(benchmark::State& state) {
    testing_support::ScratchDir scratch;
    records::File file;
    file.open(scratch.file("records.txt"));
    const std::vector<float> values = work_file_values(4 * records_in_file);
    int left = records_in_file;
    for (auto _ : state) {
        if (left-- == 0) {
            state.PauseTiming();
            file.rewind();
            state.ResumeTiming();
            left = records_in_file - 1;
        }
        const float* site = &values[4 * static_cast<std::size_t>(left)];
        records::write_list(file, {site[0], site[1], site[2], site[3]});
    }
    file.close();
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_WriteWorkRecord);

}  // namespace
