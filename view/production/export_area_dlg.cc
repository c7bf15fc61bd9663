#include "view/production/export_area_dlg.h"
