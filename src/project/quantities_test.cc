/*
 * Checks the quantity table against its own lookups and against the code built on it. It tests
 * that the value records are covered once with their items in order, and that ProjectOf puts each
 * value into the field its name gives, turning months into years and deriving target. It also
 * checks the statement lines reported for the reads, how values are written as text and how they
 * are compared bit for bit. The tests share no state; each reaches the table through
 * ProjectQuantities, FindQuantity and QuantityIndex.
 */
#include "project/quantities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace kestrune {
namespace {

// Every record is either free text or holds the items 1..n of its
// quantities, in table order; every name is unique.
TEST(QuantitiesTest, TheTableCoversTheRecordsOnce) {
  std::set<std::string> names;
  int value_records = 0;
  int previous_record = 0;
  for (int record = 1; record <= kProjectRecords; ++record) {
    std::span<const ProjectQuantity> on = QuantitiesOnRecord(record);
    // A free-text record has no entries and gets an empty span, so it is skipped.
    if (on.empty()) continue;
    ++value_records;
    // A value record needs a free-text label record directly before it. For example, value records
    // 2 and 3 fail because 3 is not greater than 2 + 1. Record 1 can never hold values, since 1 >
    // 0 + 1 is false.
    EXPECT_GT(record, previous_record + 1) << "no label before " << record;
    previous_record = record;
    int item = 1;
    for (const ProjectQuantity& q : on) {
      EXPECT_EQ(q.item, item) << q.name;
      // Items advance by the value count. A triple at item 1 takes items 1 to 3, so the next
      // quantity on that record must start at item 4.
      item += ValueCount(q);
      // insert returns false in .second for a name already seen.
      EXPECT_TRUE(names.insert(q.name).second) << q.name;
      // Both lookups must return the table's own entry, compared by address, not an equal copy.
      EXPECT_EQ(FindQuantity(q.name), &q);
      EXPECT_EQ(&ProjectQuantities()[QuantityIndex(q)], &q);
    }
  }
  // The 27 quantities stand on 22 value records, so some records hold more than one quantity.
  EXPECT_EQ(value_records, 22);
  EXPECT_EQ(names.size(), static_cast<size_t>(kProjectQuantityCount));
  EXPECT_EQ(FindQuantity("target"), nullptr);  // derived, not in the file
  // The lookup is exact: the name differs from "capacity" only in case and is still not found.
  EXPECT_EQ(FindQuantity("Capacity"), nullptr);
}

// Each quantity fills its own field of the project record: the value
// 100 + its index (a triple: that and the next two) lands where the name
// says, months becoming years on the way.
TEST(QuantitiesTest, ProjectOfFillsEachFieldFromItsQuantity) {
  // Every quantity gets both its integer and its reals, so the test works for any kind. Each value
  // is distinct per index, so a value landing in the wrong field shows up.
  ProjectValues values{};
  for (const ProjectQuantity& q : ProjectQuantities()) {
    int i = QuantityIndex(q);
    values[i].integer = 100 + i;
    for (int k = 0; k < 3; ++k) {
      values[i].reals[k] = static_cast<float>(100 + i + k);
    }
  }
  Project p = ProjectOf(values);
  EXPECT_EQ(p.capacity, 100.0f);
  // target is capacity times 1.2 in single precision, and it is the only field not read from the
  // file.
  EXPECT_EQ(p.target, 100.0f * 1.2f);
  EXPECT_EQ(p.steamrate, 101.0f);
  // deadline is a real given in months, so it arrives as 102 / 12 years.
  EXPECT_EQ(p.deadline, 102.0f / 12.0f);
  EXPECT_EQ(p.penalty, 103.0f);
  EXPECT_EQ(p.deduct, 104.0f);
  // For a triple in months, each of its three values is divided by 12.
  EXPECT_EQ(p.prepdur, (Triple{105.0f / 12, 106.0f / 12, 107.0f / 12}));
  EXPECT_EQ(p.prepcost, (Triple{106, 107, 108}));
  EXPECT_EQ(p.wellfac, 107.0f);
  EXPECT_EQ(p.wellmw, (Triple{108, 109, 110}));
  EXPECT_EQ(p.dryness, (Triple{109, 110, 111}));
  EXPECT_EQ(p.reinjcap, (Triple{110, 111, 112}));
  EXPECT_EQ(p.welldur, (Triple{111, 112, 113}));  // stays in months
  EXPECT_EQ(p.wellcost, (Triple{112, 113, 114}));
  // Whole-number quantities are read from .integer, so they get 100 + i exactly.
  EXPECT_EQ(p.unused, 113);
  EXPECT_EQ(p.plantdur, (Triple{114.0f / 12, 115.0f / 12, 116.0f / 12}));
  EXPECT_EQ(p.plantcost, (Triple{115, 116, 117}));
  EXPECT_EQ(p.life, 116);
  EXPECT_EQ(p.capfac, (Triple{117, 118, 119}));
  EXPECT_EQ(p.priceesc, (Triple{118, 119, 120}));
  EXPECT_EQ(p.omesc, (Triple{119, 120, 121}));
  EXPECT_EQ(p.price, (Triple{120, 121, 122}));
  EXPECT_EQ(p.omcost, (Triple{121, 122, 123}));
  EXPECT_EQ(p.nreal, 122);
  EXPECT_EQ(p.nclass, 123);
  EXPECT_EQ(p.r1, 124.0f);
  EXPECT_EQ(p.r2, 125.0f);
  EXPECT_EQ(p.acc, 126.0f);
}

TEST(QuantitiesTest, StatementLinesOfTheReads) {
  EXPECT_EQ(StatementLine(1), 75);
  EXPECT_EQ(StatementLine(3), 76);
  EXPECT_EQ(StatementLine(25), 91);
  EXPECT_EQ(StatementLine(26), 95);
  EXPECT_EQ(StatementLine(49), 105);
}

TEST(QuantitiesTest, ValuesAsTheFileWouldHoldThem) {
  const ProjectQuantity& wellmw = *FindQuantity("wellmw");
  const ProjectQuantity& acc = *FindQuantity("acc");
  const ProjectQuantity& nreal = *FindQuantity("nreal");
  EXPECT_EQ(ValueText(wellmw, {{4, 6.5f, 0.1f}, 0}), "4 6.5 0.1");
  // Without an exponent while that takes at most 12 characters.
  EXPECT_EQ(ValueText(acc, {{1e-5f, 0, 0}, 0}), "0.00001");
  // "0.0000000001" is exactly 12 characters, so it is still written without an exponent. 1e-11
  // would need 13 characters and switches to the exponent form.
  EXPECT_EQ(RealText(1e-10f), "0.0000000001");
  EXPECT_EQ(RealText(1e-11f), "1e-11");
  EXPECT_EQ(RealText(1.5e20f), "1.5e+20");
  EXPECT_EQ(ValueText(nreal, {{}, -17}), "-17");
  EXPECT_EQ(RealText(-0.0f), "-0");
  EXPECT_EQ(RealText(std::numeric_limits<float>::infinity()), "inf");
  // 2^24 has eight digits, so it stays plain and is not written as 1.6777216e+07.
  EXPECT_EQ(RealText(16777216.0f), "16777216");
  // 0.3f is not exactly 0.3, but "0.3" is the shortest text that reads back to the same float.
  EXPECT_EQ(RealText(0.3f), "0.3");

  float nan = std::numeric_limits<float>::quiet_NaN();
  // NaNs match when their bits are equal. acc is a single real, so only reals[0] is compared and
  // the differing 1, 2 and 3, 4 do not matter.
  EXPECT_TRUE(SameValue(acc, {{nan, 1, 2}, 0}, {{nan, 3, 4}, 0}));
  // +0 and -0 compare equal as floats but differ in the sign bit, so they are not the same value.
  EXPECT_FALSE(SameValue(acc, {{0.0f, 1, 2}, 0}, {{-0.0f, 1, 2}, 0}));
  EXPECT_FALSE(SameValue(wellmw, {{1, 2, 3}, 0}, {{1, 2, 4}, 0}));
  // For a whole number only .integer counts; the reals are ignored.
  EXPECT_TRUE(SameValue(nreal, {{1, 2, 3}, 5}, {{4, 5, 6}, 5}));
}

TEST(QuantitiesTest, RangesAndGroups) {
  const ProjectQuantity& nclass = *FindQuantity("nclass");
  // The required range is closed, so both ends 1 and 50 are accepted.
  EXPECT_TRUE(nclass.required.Holds(1));
  EXPECT_TRUE(nclass.required.Holds(50));
  EXPECT_FALSE(nclass.required.Holds(51));
  EXPECT_FALSE(nclass.required.Holds(0));
  EXPECT_TRUE(FindQuantity("life")->required.Holds(1e9));
  // NaN fails every comparison, so any range with at least one bound rejects it.
  EXPECT_FALSE(FindQuantity("capfac")->plausible.Holds(std::nan("")));
  EXPECT_STREQ(GroupName(FindQuantity("acc")->group), "run settings");
  EXPECT_STREQ(FindQuantity("plantcost")->duration, "plantdur");
}

}  // namespace
}  // namespace kestrune
