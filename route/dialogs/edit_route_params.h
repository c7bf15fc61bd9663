// The Percorsi > Parametri command: hands copies of the document's route
// settings and of the route object's vehicle table to the route parameters
// dialog and, on Conferma only, takes them back, retitles the itinerary's
// parameter columns and re-applies the route type.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "route/engine/route_params.h"

namespace tebin {

class CRouteParamsDlg;
class RouteParamsServices;

// What the command needs of the document (its document data object is not
// part of this layer).
class RouteParamsHost {
 public:
  virtual ~RouteParamsHost() = default;
  virtual RouteSettings& route_settings() = 0;
  // The route object's vehicle table.
  virtual std::vector<Vehicle>& vehicle_table() = 0;
  virtual int route_type() const = 0;
  // The remembered tab of the dialog.
  virtual int& params_tab() = 0;
  virtual std::string net_folder() const = 0;
  // Itinerary column `column` (0..3) takes the parameter name.
  virtual void SetParamColumnTitle(int column, const std::string& title) = 0;
  // The route type command of `type` (0 point to point .. 4 reachability):
  // sets the type, the ready flag and redraws the stops.
  virtual void ApplyRouteType(int type) = 0;
};

// Runs the dialog; `run` replaces DoModal (a seam for tests). Returns the
// dialog's result.
int EditRouteParams(RouteParamsHost& host, RouteParamsServices* services,
                    const std::function<int(CRouteParamsDlg&)>& run = {});

}  // namespace tebin
