#include "model/drawn_quantities.h"

namespace kestrune {
namespace {

constexpr QuantityInfo kInfo[kQuantityCount] = {
    {"preparation_duration", "Preparation stage duration", "years"},
    {"preparation_cost", "Preparation stage cost", "million USD"},
    {"first_sequence_well_duration", "Drilling time of a well, first sequence",
     "years"},
    {"first_sequence_well_cost", "Cost of a well, first sequence",
     "million USD"},
    {"second_sequence_well_duration",
     "Drilling time of a well, second sequence", "years"},
    {"second_sequence_well_cost", "Cost of a well, second sequence",
     "million USD"},
    {"plant_duration", "Power plant construction time", "years"},
    {"plant_cost", "Power plant cost", "million USD"},
    {"capacity_factor", "Capacity factor", "fraction"},
    {"price_escalation", "Electricity price escalation", "per year"},
    {"price", "Electricity price", "USD per kWh"},
    {"om_cost", "O&M cost", "million USD per year"},
    {"om_escalation", "O&M cost escalation", "per year"},
    {"make_up_well_output", "Output of a make-up well", "MW"},
    {"make_up_well_cost", "Cost of a make-up well", "million USD"},
};

}  // namespace

const QuantityInfo& Describe(int q) { return kInfo[q]; }

DrawnQuantities DrawTally::Means() const {
  DrawnQuantities means{};
  for (int q = 0; q < kQuantityCount; ++q) {
    if (counts_[q] > 0) means[q] = static_cast<float>(sums_[q] / counts_[q]);
  }
  return means;
}

}  // namespace kestrune
