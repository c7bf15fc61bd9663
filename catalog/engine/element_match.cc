/*
 * Decides whether a catalog element meets a list of user conditions and which catalogs those
 * conditions concern. For each condition that applies, ElementFieldText fetches the attribute as a
 * text or a number through ElementAttributeValue, then CompareElementValue tests it against the
 * wanted text. CollectConditionCatalogs works on whole catalogs instead, using their boxes and the
 * catalog tree. Attribute and operator numbers are shared between the label tables and the
 * switches, so their orders must stay in step.
 */
#include "catalog/engine/element_match.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>

#include "catalog/engine/catalog_set.h"
#include "catalog/engine/catalog_table.h"
#include "catalog/engine/zone_names.h"

namespace tebin {

// Indexed by attribute number. The accented letters are single cp1252 bytes, written as escapes so
// that they do not depend on the encoding of the source.
const std::array<const char*, kElementAttributeCount> kElementAttributeLabels = {
    "Nome",      "Nome Via",    "Tipo Via",  "Numero civico", "Localit\xE0",    "Citt\xE0",
    "Provincia", "Regione",     "Stato",     "Nazione",       "Longitudine", "Latitudine",
    "CAP",       "Prefisso",    "Telefono",  "FAX",           "Contatto",    "Categoria",
    "Prezzo",    "Parametro 1", "Parametro 2", "Parametro 3", "Parametro 4", "Ora prima apertura",
    "Ora prima chiusura", "Ora seconda apertura", "Ora seconda chiusura"};

// The position is the operator number CompareElementValue switches on: 0 is "=", 3 is "<>", 4 is
// "<=".
const std::array<const char*, 6> kConditionOperatorTexts = {"=", "<", ">", "<>", "<=", ">="};

RoadTypeNames DefaultRoadTypeNames() {
  // Each row holds the abbreviation, then the full name. The empty abbreviation of row 0 makes a
  // street without a road type come out as "Via".
  static constexpr const char* kTypes[kRoadTypeCount][2] = {
      {"", "Via"},
      {"Gall.", "Galleria"},
      {"V.le", "Viale"},
      {"Corso", "Corso"},
      {"Largo", "Largo"},
      {"P.za", "Piazza"},
      {"P.zale", "Piazzale"},
      {"Cavalcavia", "Cavalcavia"},
      {"Svincolo", "Svincolo"},
      {"Autostr.", "Autostrada"},
      {"Vic.", "Vicolo"},
      {"Vic. chiuso", "Vicolo chiuso"},
      {"V. privata", "Via privata"},
      {"P.zetta", "Piazzetta"},
      {"Foro", "Foro"},
      {"Str.", "Strada"},
      {"Str. comunale", "Strada comunale"},
      {"Str. provinc.", "Strada provinciale"},
      {"Str. statale", "Strada statale"},
      {"Str. interst.", "Strada interstatale"},
      {"Tangenz.", "Tangenziale"},
      {"Bastioni", "Bastioni"},
      {"Pass.", "Passaggio"},
      {"Porta", "Porta"},
      {"Str. pedonale", "Strada pedonale"},
      {"V.lone", "Vialone"},
      {"Ponte", "Ponte"},
      {"Lungo", "Lungo"},
      {"Barriera", "Barriera"},
      {"Autostr. con pedaggio", "Autostrada con pedaggio"},
      {"Passeggiata", "Passeggiata"},
      {"Stazione", "Stazione"},
      {"Viadotto", "Viadotto"},
      {"Str. privata", "Strada privata"},
      {"Rampa", "Rampa"},
      {"Salita", "Salita"},
      {"Circonv.", "Circonvallazione"},
      {"Parco", "Parco"},
      {"Riva", "Riva"},
      {"Scala", "Scala"},
      {"Scalea", "Scalea"},
      {"Clivio", "Clivio"},
      {"Borgo", "Borgo"},
      {"Borghetto", "Borghetto"},
  };
  RoadTypeNames names;
  for (size_t i = 0; i < kRoadTypeCount; ++i) {
    names.abbreviation[i] = kTypes[i][0];
    names.full[i] = kTypes[i][1];
  }
  return names;
}

std::string ElementConditionText(const ElementCondition& c, const std::string& catalog_name,
                                 std::string (*label)(std::string_view)) {
  // Fallback for a number outside the label table: attribute 200 shows as "?200". Operators get
  // the same treatment below. A normal line reads like "Hotels: Prezzo <= 50".
  std::string attribute = '?' + std::to_string(c.attribute);
  if (c.attribute < kElementAttributeCount)
    attribute = label != nullptr ? label(kElementAttributeLabels[c.attribute]) : kElementAttributeLabels[c.attribute];
  const std::string op = c.comparison < kConditionOperatorTexts.size() ? kConditionOperatorTexts[c.comparison]
                                                                       : '?' + std::to_string(c.comparison);
  return catalog_name + ": " + attribute + " " + op + " " + c.value;
}

namespace {

ElementValue Text(std::string s) {
  ElementValue v;
  v.text = std::move(s);
  return v;
}

ElementValue Number(double n) {
  ElementValue v;
  v.is_number = true;
  v.number = n;
  return v;
}

}  // namespace

ElementValue ElementAttributeValue(const CatalogElement& e, uint8_t attribute, bool qualified,
                                   const ElementMatchContext& context) {
  switch (attribute) {
    case kAttrName: return Text(e.Name);
    case kAttrStreetName:
    case kAttrStreetType: {
      std::string name, type;
      SplitNameParent(e.Street, &name, &type);
      if (attribute == kAttrStreetName) return Text(name);
      // The element stores the abbreviation, but conditions are compared with the full name:
      // "V.le" becomes "Viale". An abbreviation not in the table, or a context without a table,
      // gives the stored text.
      if (context.road_types) {
        const RoadTypeNames& t = *context.road_types;
        for (size_t i = 0; i < kRoadTypeCount; ++i) {
          if (t.abbreviation[i] == type) return Text(t.full[i]);
        }
      }
      return Text(type);
    }
    case kAttrHouseNumber: return Number(e.HouseNumber);
    case kAttrLocality:
    case kAttrTown:
    case kAttrShire:
    case kAttrCounty:
    case kAttrState:
    case kAttrNation: {
      // Without zone data the value is an empty text, so the condition is still evaluated rather
      // than skipped.
      if (context.zones == nullptr) return Text({});
      // Relies on the six zone attributes being numbered consecutively: locality gives level 1,
      // town 2, up to nation 6. The qualified form is requested for the first two levels only.
      const int level = attribute - kAttrLocality + 1;
      return Text(context.zones->ZoneNameAbove(e.ZoneName, e.ZoneKind, level, qualified && level <= 2));
    }
    case kAttrLongitude: return Number(e.Lon);
    case kAttrLatitude: return Number(e.Lat);
    case kAttrPostCode: return Text(e.PostCode);
    case kAttrPhonePrefix: return Number(e.PhonePrefix);
    case kAttrPhone: return Text(e.Phone);
    case kAttrFax: return Text(e.Fax);
    case kAttrContact: return Text(e.Contact);
    case kAttrCategory: return Number(e.Category);
    case kAttrPrice: return Number(e.Price);
    case kAttrParam1: return Text(e.Param1);
    case kAttrParam2: return Text(e.Param2);
    case kAttrParam3: return Number(e.Param3);
    case kAttrParam4: return Number(e.Param4);
    // Hours holds hour and minute pairs, so the even positions are the hours; the minutes take no
    // part in these attributes.
    case kAttrFirstOpenHour: return Number(e.Hours[0]);
    case kAttrFirstCloseHour: return Number(e.Hours[2]);
    case kAttrSecondOpenHour: return Number(e.Hours[4]);
    case kAttrSecondCloseHour: return Number(e.Hours[6]);
    default: return Text({});
  }
}

// The leading decimal number of a text as the C library reads it in the
// "C" locale, 0 when there is none; independent of the process's locale.
double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand. "
  // +12 euro" gives 12, and a text without a leading number gives 0.
  if (i < text.size() && text[i] == '+') ++i;
  double v = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  return r.ec == std::errc() ? v : 0.0;
}

bool CompareElementValue(const ElementValue& value, uint8_t op, const std::string& wanted) {
  // Both kinds of value are reduced to -1, 0 or 1, so the operator switch is written once. As a
  // number 9 is below "10", but as a text "9" is above "10".
  int cmp = 0;
  if (value.is_number) {
    // The leading decimal number of the text, 0 when there is none.
    const double w = LeadingNumber(wanted);
    cmp = value.number < w ? -1 : (value.number > w ? 1 : 0);
  } else {
    // Byte order, case-sensitive (char_traits compares as unsigned bytes).
    const int c = value.text.compare(wanted);
    cmp = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  switch (op) {
    case 0: return cmp == 0;
    case 1: return cmp < 0;
    case 2: return cmp > 0;
    case 3: return cmp != 0;
    case 4: return cmp <= 0;
    case 5: return cmp >= 0;
    default: return false;
  }
}

// Returns 1 when the element meets every condition that applies to its catalog, 0 at the first one
// it fails. With no applicable condition the result is 1.
int ElementFieldText(const CatalogElement& element, uint16_t catalog_id, const CElementConditionList& conditions,
                     const ElementMatchContext& context) {
  for (const ElementCondition& c : conditions.conditions()) {
    // An empty wanted value places no restriction, whatever the operator.
    if (c.value.empty()) continue;
    // A condition covers its own catalog and the sub-catalogs below it. Without a catalog set only
    // the exact id matches.
    if (c.catalog_id != catalog_id &&
        (context.set == nullptr || !context.set->IsSubCatalogOf(catalog_id, c.catalog_id)))
      continue;
    // A comma in the wanted text means the user gave a name with its parent, "name,zone above", so
    // the element's zone name has to be built in that form to compare equal.
    const bool qualified = c.value.find(',') != std::string::npos;
    const ElementValue v = ElementAttributeValue(element, c.attribute, qualified, context);
    if (!CompareElementValue(v, c.comparison, c.value)) return 0;
  }
  return 1;
}

namespace {

bool MeetsRect(const GeoRect& box, const GeoRect& rect) {
  // An empty rectangle on either side means no restriction, so the catalog is kept. Below, boxes
  // that only share an edge also meet, because the comparisons are strict.
  if (rect.IsEmpty() || box.IsEmpty()) return true;
  return !(box.east < rect.west || box.west > rect.east || box.south > rect.north || box.north < rect.south);
}

}  // namespace

// Lists each catalog named by a condition, followed by its sub-catalogs, without duplicates and
// limited to boxes that meet `rect`. If a named catalog's own box lies outside, that condition
// does not bring in its sub-catalogs either.
int CollectConditionCatalogs(const CElementConditionList& conditions, const CCatalogSet& set, const GeoRect& rect,
                             std::vector<uint16_t>* collected) {
  collected->clear();
  auto listed = [collected](uint16_t id) {
    return std::find(collected->begin(), collected->end(), id) != collected->end();
  };
  try {
    for (const ElementCondition& c : conditions.conditions()) {
      const CatalogRecord* r = set.Record(c.catalog_id);
      // A catalog deleted since the condition was made takes no part.
      if (r == nullptr || listed(c.catalog_id) || !MeetsRect(r->Box, rect)) continue;
      collected->push_back(c.catalog_id);
      for (const CatalogRecord& sub : set.records()) {
        // Records with id 0 are passed over, and `listed` prevents a second entry when several
        // conditions reach the same sub-catalog.
        if (sub.Id == 0 || sub.Id == c.catalog_id || listed(sub.Id)) continue;
        if (set.IsSubCatalogOf(sub.Id, c.catalog_id) && MeetsRect(sub.Box, rect)) collected->push_back(sub.Id);
      }
    }
  } catch (const std::bad_alloc&) {
    // The list may be partly filled at this point, so callers should use it only after kCatalogOk.
    return kCatalogNoMemory;
  }
  return kCatalogOk;
}

}  // namespace tebin
