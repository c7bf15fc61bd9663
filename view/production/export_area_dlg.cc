#include "production/export_area_dlg.h"
