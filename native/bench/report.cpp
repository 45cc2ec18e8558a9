/*
 * Keeps samples in memory by figure and then by subject, while appending each one to the raw file
 * as a JSON line. It builds the text table from them on request, and only the subjects "corvane"
 * and "floor" appear in the table.
 */
#include "report.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace bench {

namespace {

struct Summary {
  double min = 0, median = 0, max = 0;
  std::size_t count = 0;
};

Summary summarize(std::vector<double> values) {
  Summary summary;
  summary.count = values.size();
  if (values.empty()) return summary;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  summary.min = values.front();
  summary.max = values.back();
  // Values 4, 1, 3, 2 sort to 1, 2, 3, 4; middle is 2, so the median is (2 + 3) / 2 = 2.5.
  summary.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return summary;
}

std::string format(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string cell(const Summary& summary) {
  // Both forms are 27 characters wide (7 + 1 + 8 + 1 + 8 + 2), matching the header's columns.
  if (summary.count == 0) return format("%-27s", "-");
  return format("%7.1f %8.1f %8.1f  ", summary.min, summary.median, summary.max);
}

}  // namespace

Report::Report(std::string raw_path) : raw_path_(std::move(raw_path)) {}

void Report::add(const std::string& subject, int run, const std::string& figure, double value) {
  samples_[figure][subject].push_back(value);
  // The file is opened and closed for each sample, so every line is on disk as soon as add
  // returns.
  std::ofstream raw(raw_path_, std::ios::app);
  raw << nlohmann::json{{"subject", subject}, {"run", run}, {"figure", figure}, {"value", value}}
             .dump()
      << "\n";
}

std::string Report::table(const std::vector<Figure>& figures) const {
  std::string text = format("%-34s %-27s %-27s %s\n", "", "corvane min / median / max",
                            "floor min / median / max", "ratio");
  for (const auto& figure : figures) {
    const auto found = samples_.find(figure.key);
    if (found == samples_.end()) continue;
    auto samples_of = [&](const char* subject) {
      auto it = found->second.find(subject);
      return it == found->second.end() ? std::vector<double>{} : it->second;
    };
    const Summary program = summarize(samples_of("corvane"));
    const Summary floor = summarize(samples_of("floor"));
    // The ratio is program median over floor median: 300 and 150 give 2.00. It shows "-" when a
    // side has no samples or the floor's median is not positive.
    const std::string ratio = program.count && floor.count && floor.median > 0
                                  ? format("%.2f", program.median / floor.median)
                                  : "-";
    text += format("%-34s ", (figure.label + " (" + figure.unit + ")").c_str()) + cell(program) +
            cell(floor) + ratio + "\n";
  }
  return text;
}

}  // namespace bench
