// The header of the network the Monaco sample's update file applies to
// (samples/monaco/network.ini), for the fuzz fixtures and their seeds.
#pragma once

#include "netdb/db/db_data.h"

namespace tebin::fuzz {

inline DBData MonacoHeader() {
  DBData h;
  h.ID = 1;
  h.MajorVersion = 3;
  h.MinorVersion = 0;
  h.Scala = 0;
  h.Commento = "Monaco";
  h.Mese = 3;
  h.Anno = 16;
  h.X1 = 26662000;
  h.Y1 = 157517000;
  h.X2 = 26793000;
  h.Y2 = 157399000;
  h.Larghezza = 10000;
  h.Altezza = 10000;
  h.TimeMul = 2;
  h.StandardZoneName = "Monaco";
  h.StandardZoneType = 2;
  return h;
}

}  // namespace tebin::fuzz
