// The gallery: a picture of every dialog the tour opens and of every page
// of the print previews, saved for a person to look through.
#pragma once

#include <string>

#include <QString>

namespace tebin {

class CKestrinApp;

// Walks the tour on `app` (private copies of the sets in `samples` made
// under `work`) and saves "dialog_<template>.png" into `folder`, then the
// preview pages of the map and of the itinerary as printed in full and as
// "Contenuto Finestra" ("preview_map_<page>.png", "preview_itinerary_...",
// "preview_window_..."). False when a picture could not be made.
bool SaveGallery(CKestrinApp& app, const std::string& samples, const std::string& work, const QString& folder);

}  // namespace tebin
