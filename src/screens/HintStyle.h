// The timing of the hints (tool tips) of the whole station, installed once: shown 200 ms after the
// mouse stops, for 3000 ms. The next hint within the short pause after one shows at once; that
// pause is 50 ms in the main window and Qt's own on the map pages, where a hint follows the
// previous one after 20 ms.
#pragma once

class QStyle;
class QWidget;

namespace tarvindo {

// Installs the hint style over the style in use and the hint display time, once for the
// application; later calls change nothing (no widget is polished anew). Without a widget
// application it does nothing.
void InstallHintStyle();

// Whether 'widget' lies on a map page, whose hints keep Qt's short pause.
bool OnMapPage(const QWidget *widget);

} // namespace tarvindo
