// Thematic settings file (.tgp): one INI section ("GIS"), keys written in
// this order (forms: flag "%d"; colour "%d,%d,%d" red, green, blue; real
// "%f"; font "%ld x5,%d x8,face"):
//   ShowTownPoly ShowUserPoly ShowBackground ShowBoundary ShowText ShowCenter
//   UseDefault DefBackground DefBoundary BoundaryWidth FontColor DefFont
//   ProgColAttribute ProgColStartVal ProgColEndVal ProgColSteps
//   ProgColColor1..ProgColColor<steps> ProgColModifyPoly
//   DotsAttribute DotsValue DotsWidth DotsColor
//   CirclesAttribute CirclesValue CirclesBackground CirclesBoundary
//   ExcelFirstAttrib ExcelDataOrder AttribSize AttribName1..AttribName<n>
//   AnalysisSize Analysis1..Analysis<n> ("kind,attribute")
// Keys are only written or overwritten, never deleted. On reading, a key
// that is missing takes its default text; a key present but empty, or a
// text that does not parse, leaves the field as it was.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "thematic/engine/gis_project.h"
#include "tebin/core/ini_file.h"

namespace tebin {

namespace {

constexpr size_t kMaxIniText = 299;  // the reader's 300-character buffer
constexpr size_t kMaxFaceName = 31;

std::string ColorText(ColorRef c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d,%d,%d", RedOf(c), GreenOf(c), BlueOf(c));
  return buf;
}

std::string RealText(double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

// Leading integer ("%d"), nothing when the text holds none.
std::optional<long long> ParseInt(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  if (end == begin) return std::nullopt;
  if (errno == ERANGE) v = v < 0 ? INT32_MIN : INT32_MAX;
  return v;
}

std::optional<double> ParseReal(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  return v;
}

// "r,g,b", each cut to its low 8 bits; nothing unless all three parse.
std::optional<ColorRef> ParseColor(const std::string& s) {
  int r, g, b;
  if (std::sscanf(s.c_str(), "%d ,%d ,%d", &r, &g, &b) != 3) return std::nullopt;
  return MakeRgb(static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF), static_cast<uint8_t>(b & 0xFF));
}

std::optional<ThematicFont> ParseFont(const std::string& s) {
  ThematicFont f;
  int32_t h, w, e, o, wt;
  int it, ul, so, cs, op, cp, q, pf;
  char face[300] = {};
  if (std::sscanf(s.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%299[^\n]", &h, &w, &e, &o, &wt, &it, &ul,
                  &so, &cs, &op, &cp, &q, &pf, face) != 14) {
    return std::nullopt;
  }
  f.height = h;
  f.width = w;
  f.escapement = e;
  f.orientation = o;
  f.weight = wt;
  f.italic = static_cast<uint8_t>(it);
  f.underline = static_cast<uint8_t>(ul);
  f.strike_out = static_cast<uint8_t>(so);
  f.char_set = static_cast<uint8_t>(cs);
  f.out_precision = static_cast<uint8_t>(op);
  f.clip_precision = static_cast<uint8_t>(cp);
  f.quality = static_cast<uint8_t>(q);
  f.pitch_and_family = static_cast<uint8_t>(pf);
  f.face_name = std::string(face).substr(0, kMaxFaceName);
  return f;
}

std::string FontText(const ThematicFont& f) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s", f.height, f.width, f.escapement,
                f.orientation, f.weight, f.italic, f.underline, f.strike_out, f.char_set, f.out_precision,
                f.clip_precision, f.quality, f.pitch_and_family, f.face_name.substr(0, kMaxFaceName).c_str());
  return buf;
}

class SettingsReader {
 public:
  SettingsReader(const IniFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}
  // The key's text, or `def` when missing; nothing when that is empty.
  std::optional<std::string> Text(const std::string& key, const char* def = "") const {
    std::string v = ini_.GetString(section_, key, def, kMaxIniText);
    if (v.empty()) return std::nullopt;
    return v;
  }
  void Flag(const std::string& key, const char* def, uint8_t* field) const {
    if (auto t = Text(key, def))
      if (auto v = ParseInt(*t)) *field = *v != 0;
  }
  void Color(const std::string& key, const char* def, ColorRef* field) const {
    if (auto t = Text(key, def))
      if (auto v = ParseColor(*t)) *field = *v;
  }
  void U16(const std::string& key, const char* def, uint16_t* field) const {
    if (auto t = Text(key, def))
      if (auto v = ParseInt(*t)) *field = static_cast<uint16_t>(*v);
  }
  void I32(const std::string& key, const char* def, int32_t* field) const {
    if (auto t = Text(key, def))
      if (auto v = ParseInt(*t)) *field = static_cast<int32_t>(*v);
  }
  void Real(const std::string& key, const char* def, double* field) const {
    if (auto t = Text(key, def))
      if (auto v = ParseReal(*t)) *field = *v;
  }

 private:
  const IniFile& ini_;
  std::string section_;
};

// Analyses are stored one per kind; more than this many entries is damage.
constexpr int32_t kMaxAnalysisKeys = 64;
// Attribute names beyond this count are taken as damage, not a resize.
constexpr int32_t kMaxAttributeNames = 65535;

}  // namespace

bool CGisProject::WriteSettings(const std::string& section, const std::string& path) const {
  IniFile ini(path, env_);
  if (!ini.Load()) return false;
  auto set = [&](const std::string& key, const std::string& value) { ini.SetString(section, key, value); };
  auto num = [](long long v) { return std::to_string(v); };
  set("ShowTownPoly", num(ShowTownPoly ? 1 : 0));
  set("ShowUserPoly", num(ShowUserPoly ? 1 : 0));
  set("ShowBackground", num(ShowBackground ? 1 : 0));
  set("ShowBoundary", num(ShowBoundary ? 1 : 0));
  set("ShowText", num(ShowText ? 1 : 0));
  set("ShowCenter", num(ShowCenter ? 1 : 0));
  set("UseDefault", num(UseDefault ? 1 : 0));
  set("DefBackground", ColorText(DefBackground));
  set("DefBoundary", ColorText(DefBoundary));
  set("BoundaryWidth", num(BoundaryWidth));
  set("FontColor", ColorText(FontColor));
  set("DefFont", FontText(DefFont));
  set("ProgColAttribute", num(ProgressiveDefaults.Attribute));
  set("ProgColStartVal", RealText(ProgressiveDefaults.StartValue));
  set("ProgColEndVal", RealText(ProgressiveDefaults.EndValue));
  set("ProgColSteps", num(ProgressiveDefaults.Steps));
  for (size_t i = 0; i < ProgressiveDefaults.Steps; ++i) {
    const ColorRef c = i < ProgressiveDefaults.Colors.size() ? ProgressiveDefaults.Colors[i] : 0;
    set("ProgColColor" + std::to_string(i + 1), ColorText(c));
  }
  set("ProgColModifyPoly", num(ProgressiveDefaults.ModifyPoly ? 1 : 0));
  set("DotsAttribute", num(DotsDefaults.Attribute));
  set("DotsValue", RealText(DotsDefaults.Value));
  set("DotsWidth", num(DotsDefaults.Width));
  set("DotsColor", ColorText(DotsDefaults.Color));
  set("CirclesAttribute", num(CirclesDefaults.Attribute));
  set("CirclesValue", RealText(CirclesDefaults.Value));
  set("CirclesBackground", ColorText(CirclesDefaults.Background));
  set("CirclesBoundary", ColorText(CirclesDefaults.Boundary));
  set("ExcelFirstAttrib", num(ExcelFirstAttrib));
  set("ExcelDataOrder", num(ExcelDataOrder));
  set("AttribSize", num(static_cast<long long>(AttributeNames.size())));
  for (size_t i = 0; i < AttributeNames.size(); ++i) set("AttribName" + std::to_string(i + 1), AttributeNames[i]);
  set("AnalysisSize", num(static_cast<long long>(AnalysisKinds.size())));
  for (size_t i = 0; i < AnalysisKinds.size(); ++i) {
    const int32_t kind = AnalysisKinds[i];
    uint16_t attribute = 1;
    if (kind == kProgressiveAnalysis) attribute = ProgressiveLayer.Attribute;
    if (kind == kDotsAnalysis && !DotsLayers.empty()) attribute = DotsLayers[0].Attribute;
    if (kind == kCirclesAnalysis && !CirclesLayers.empty()) attribute = CirclesLayers[0].Attribute;
    set("Analysis" + std::to_string(i + 1), std::to_string(kind) + "," + std::to_string(attribute));
  }
  return ini.Save();
}

void CGisProject::ReadSettings(const std::string& section, const std::string& path) {
  IniFile ini(path, env_);
  ini.Load();  // a missing or unreadable file reads as one with no keys
  const SettingsReader r(ini, section);
  r.Flag("ShowTownPoly", "0", &ShowTownPoly);
  r.Flag("ShowUserPoly", "1", &ShowUserPoly);
  r.Flag("ShowBackground", "1", &ShowBackground);
  r.Flag("ShowBoundary", "1", &ShowBoundary);
  r.Flag("ShowText", "0", &ShowText);
  r.Flag("ShowCenter", "0", &ShowCenter);
  r.Flag("UseDefault", "0", &UseDefault);
  r.Color("DefBackground", "255,255,0", &DefBackground);
  r.Color("DefBoundary", "0,0,0", &DefBoundary);
  int32_t width = BoundaryWidth;
  r.I32("BoundaryWidth", "2", &width);
  BoundaryWidth = static_cast<uint8_t>(width & 0xFF);
  r.Color("FontColor", "0,0,0", &FontColor);
  if (auto t = r.Text("DefFont"))
    if (auto f = ParseFont(*t)) DefFont = *f;
  r.U16("ProgColAttribute", "1", &ProgressiveDefaults.Attribute);
  r.Real("ProgColStartVal", "0", &ProgressiveDefaults.StartValue);
  r.Real("ProgColEndVal", "1000", &ProgressiveDefaults.EndValue);
  r.U16("ProgColSteps", "2", &ProgressiveDefaults.Steps);
  ProgressiveDefaults.Colors.resize(ProgressiveDefaults.Steps, 0);
  for (size_t i = 0; i < ProgressiveDefaults.Steps; ++i) {
    r.Color("ProgColColor" + std::to_string(i + 1), "", &ProgressiveDefaults.Colors[i]);
  }
  r.Flag("ProgColModifyPoly", "0", &ProgressiveDefaults.ModifyPoly);
  r.U16("DotsAttribute", "1", &DotsDefaults.Attribute);
  r.Real("DotsValue", "10", &DotsDefaults.Value);
  r.I32("DotsWidth", "4", &DotsDefaults.Width);
  r.Color("DotsColor", "0,0,0", &DotsDefaults.Color);
  r.U16("CirclesAttribute", "1", &CirclesDefaults.Attribute);
  r.Real("CirclesValue", "10", &CirclesDefaults.Value);
  r.Color("CirclesBackground", "255,0,0", &CirclesDefaults.Background);
  r.Color("CirclesBoundary", "255,0,0", &CirclesDefaults.Boundary);
  // Attribute numbers start at 1: a first attribute of 0 (or out of range)
  // would put the first imported value before attribute 1, so it is refused.
  if (auto t = r.Text("ExcelFirstAttrib", "1"))
    if (auto v = ParseInt(*t); v && *v >= 1 && *v <= UINT16_MAX) ExcelFirstAttrib = static_cast<uint16_t>(*v);
  r.I32("ExcelDataOrder", "1", &ExcelDataOrder);

  if (auto t = r.Text("AttribSize")) {
    auto n = ParseInt(*t);
    if (n && *n >= 0 && *n <= kMaxAttributeNames) {
      AttributeNames.resize(static_cast<size_t>(*n));
      for (size_t i = 0; i < AttributeNames.size(); ++i) {
        if (auto name = r.Text("AttribName" + std::to_string(i + 1))) AttributeNames[i] = *name;
      }
    }
  }
  if (auto t = r.Text("AnalysisSize")) {
    auto n = ParseInt(*t);
    const long long count = n ? std::min<long long>(*n, kMaxAnalysisKeys) : 0;
    for (long long i = 1; i <= count; ++i) {
      auto a = r.Text("Analysis" + std::to_string(i));
      if (!a) continue;
      int kind = 0;
      unsigned attribute = 0;
      if (std::sscanf(a->c_str(), "%d,%u", &kind, &attribute) != 2) continue;
      const auto attr = static_cast<uint16_t>(attribute);
      // One entry per kind: a repeated kind would break that invariant.
      if (std::find(AnalysisKinds.begin(), AnalysisKinds.end(), kind) != AnalysisKinds.end()) continue;
      if (kind == kProgressiveAnalysis) {
        ProgressiveLayer.Assign(ProgressiveDefaults);
        ProgressiveLayer.Attribute = attr;
      } else if (kind == kDotsAnalysis) {
        DotsAnalysis d = DotsDefaults;
        d.Attribute = attr;
        DotsLayers.push_back(d);
      } else if (kind == kCirclesAnalysis) {
        CirclesAnalysis c = CirclesDefaults;
        c.Attribute = attr;
        CirclesLayers.push_back(c);
      } else {
        continue;
      }
      AnalysisKinds.push_back(kind);
    }
  }
}

}  // namespace tebin
