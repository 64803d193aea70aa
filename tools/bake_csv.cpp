#include "tools/bake_csv.h"

#include "hostsim/angle_units.h"
#include "hostsim/number_text.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;

void appendNumber(std::string &out, double value) {
  char text[hostsim::kNumberTextSize];
  out.append(text, hostsim::shortestText(text, value));
}

void appendField(std::string &out, double value) {
  out += ',';
  appendNumber(out, value);
}

}  // namespace

std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

CsvBakeWriter::CsvBakeWriter(hostsim::TextSink &out, const BakePlan &plan)
    : out_(out), plan_(plan) {
  for (const BakedItem &item : plan.items) names_.push_back(csvField(item.name));
  out_.write("frame,time_s,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz\n");
}

void CsvBakeWriter::take(const BakeBlock &block) {
  rows_.clear();
  std::string start;  // "frame,time," shared by the frame's rows
  for (long long f = 0; f < block.frames; ++f) {
    start = std::to_string(plan_.range.frame(block.first + f)) + ",";
    appendNumber(start, plan_.time(block.first + f));
    start += ",";
    for (size_t i = 0; i < names_.size(); ++i) {
      const hostsim::LocalMotion &m = block.at(i, f);
      rows_ += start;
      rows_ += names_[i];
      for (double v : m.position) appendField(rows_, v);
      for (double v : m.rotation) appendField(rows_, v * kDegreesPerRadian);
      for (double v : m.scale) appendField(rows_, v);
      rows_ += '\n';
    }
  }
  out_.write(rows_);
}

}  // namespace tools
