// The benchmark's figures: every sample kept as a raw line, and the table of
// min / median / max for the program and the floor with the ratio of medians.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string key;    // in the raw file
  std::string label;  // in the table
  std::string unit;
};

class Report {
 public:
  explicit Report(std::string raw_path);
  // Records one sample of `figure` for `subject` ("corvane" or "floor").
  void add(const std::string& subject, int run, const std::string& figure, double value);
  // The table, figures in the given order.
  std::string table(const std::vector<Figure>& figures) const;

 private:
  std::string raw_path_;
  std::map<std::string, std::map<std::string, std::vector<double>>> samples_;
};

}  // namespace bench
