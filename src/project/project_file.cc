#include "project/project_file.h"

#include <cstdio>
#include <string>

namespace kestrune {
namespace {

constexpr int kUnit = kProjectFileUnit;

// The statements of the reader, by record. The numbers are the statement
// lines that error reports show.
class Reader {
 public:
  explicit Reader(Io& io) : io_(io) {}

  void Skip(int line) { io_.SkipRecord(kUnit, line); }
  void Reals(int line, float& a) { io_.Read(kUnit, line, {ReadItem::Real(a)}); }
  void Reals(int line, float& a, float& b) {
    io_.Read(kUnit, line, {ReadItem::Real(a), ReadItem::Real(b)});
  }
  void Reals(int line, Triple& t) {
    io_.Read(
        kUnit, line,
        {ReadItem::Real(t[0]), ReadItem::Real(t[1]), ReadItem::Real(t[2])});
  }
  void Integer(int line, int32_t& v) {
    io_.Read(kUnit, line, {ReadItem::Integer(v)});
  }

  // Ends the program with `message` (holding one %d for `value`) at `line`,
  // the statement that read the value from record `record`.
  [[noreturn]] void Reject(int line, int record, const char* message,
                           int32_t value) {
    char text[128];
    std::snprintf(text, sizeof text, message, value);
    Locus locus = io_.LocusOf(kUnit, line);
    locus.record = record;
    throw ProgramEnd::RunTimeError(Cause::kInvalidValue, std::move(locus),
                                   text);
  }

 private:
  Io& io_;
};

// Months to years, in single precision.
void ToYears(float& months) { months = months / 12.0f; }
void ToYears(Triple& months) {
  for (float& m : months) ToYears(m);
}

}  // namespace

Project ReadProjectFile(Io& io, std::string_view name_field) {
  Project p;
  Reader r(io);
  io.Open(kUnit, name_field, OpenStatus::kOld, 74);

  r.Skip(75);
  r.Skip(76);
  io.Read(kUnit, 76,
          {ReadItem::Real(p.capacity), ReadItem::Real(p.steamrate),
           ReadItem::Real(p.deadline), ReadItem::Real(p.penalty),
           ReadItem::Real(p.deduct)});
  p.target = p.capacity * 1.2f;
  ToYears(p.deadline);

  r.Skip(79);
  r.Skip(80);
  r.Reals(80, p.prepdur);
  ToYears(p.prepdur);
  r.Skip(82);
  r.Reals(82, p.prepcost);
  r.Skip(83);
  r.Reals(83, p.wellfac);
  r.Skip(84);
  r.Reals(84, p.wellmw);
  r.Skip(85);
  r.Reals(85, p.dryness);
  r.Skip(86);
  r.Reals(86, p.reinjcap);
  r.Skip(87);
  r.Reals(87, p.welldur);
  r.Skip(88);
  r.Reals(88, p.wellcost);
  r.Skip(89);
  r.Integer(89, p.unused);

  r.Skip(90);
  r.Skip(90);
  r.Reals(91, p.plantdur);
  ToYears(p.plantdur);
  r.Skip(95);
  r.Reals(95, p.plantcost);

  r.Skip(96);
  r.Skip(96);
  r.Integer(96, p.life);
  if (p.life < 0)
    r.Reject(96, 30, "Plant life must be 0 or more years, got %d", p.life);
  r.Skip(97);
  r.Reals(97, p.capfac);
  r.Skip(98);
  r.Reals(98, p.priceesc);
  r.Skip(99);
  r.Reals(99, p.omesc);
  r.Skip(100);
  r.Reals(100, p.price);
  r.Skip(101);
  r.Reals(101, p.omcost);

  r.Skip(102);
  r.Skip(102);
  r.Integer(102, p.nreal);
  if (p.nreal < 1) {
    r.Reject(102, 43, "Number of realisations must be 1 or more, got %d",
             p.nreal);
  }
  r.Skip(103);
  r.Integer(103, p.nclass);
  if (p.nclass < 1 || p.nclass > 50) {
    r.Reject(103, 45,
             "Number of histogram classes must be from 1 to 50, got %d",
             p.nclass);
  }
  r.Skip(104);
  r.Reals(104, p.r1, p.r2);
  r.Skip(105);
  r.Reals(105, p.acc);

  io.Close(kUnit, 106);
  return p;
}

}  // namespace kestrune
