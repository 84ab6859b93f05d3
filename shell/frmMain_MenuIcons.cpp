// The frame's pictures and the menu pictures.
//
// Standard actions come from the desktop's icon theme by their freedesktop names; when the
// theme lacks one (or names none) the picture is one of our own drawings in resources/icons.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QHash>
#include <QMenu>
#include <QPalette>
#include <QStandardPaths>

#include "shell/frmMain.h"

// The program's pictures live in a static library; this pulls them into every program that
// shows them.
static void InitFrameResources() { Q_INIT_RESOURCE(sonvia); }

namespace {

// Turns picture keys into icons and gives them to the menus. A key is looked up in kImages, which
// names a theme picture, a drawing of our own or both; FrameImage picks one, adds a greyed
// disabled look and keeps the result for later calls. BuildImageLists puts the menu keys' pictures
// into ilsIcons, and SetMenuIcons then pairs menu items with positions in that list, so the list
// has to be filled first. The theme set-up and the resources are prepared once, on the first
// FrameImage call.
struct ImageDef {
  // Compared exactly, case included ("toolbar" is lower case). The search stops at the first
  // match, so a second row with the same key would have no effect.
  const char* key;
  // Tried first; the drawing is used only when this is nullptr or the theme has no such icon.
  const char* theme;  // freedesktop name, or nullptr
  // Bare name without folder or extension: "burn" becomes ":/icons/burn.svg". Rows may share a
  // drawing, as "SelectLast32" and "Last32" share "last".
  const char* file;   // our own drawing under :/icons, or nullptr
};

// Every picture of the frame, by key: the menu image list's keys, the toolbar buttons' keys
// and the small images of the window.
constexpr ImageDef kImages[] = {
    {"Player", "multimedia-player", "player"},
    {"Burn", "media-optical-burn", "burn"},
    {"SelectNumber", "go-jump", "selectnumber"},
    {"Camera", "camera-photo", "camera"},
    {"Music", "audio-x-generic", "music"},
    {"Resample", nullptr, "resample"},
    {"Toolbox", nullptr, "toolbox"},
    {"FileInfo", "dialog-information", "fileinfo"},
    {"SineWave", nullptr, "sinewave"},
    {"SelectLast32", "go-last", "last"},
    {"SelectFirst32", "go-first", "first"},
    {"SelectRange32", nullptr, "selectrange"},
    {"SelectAll32", "edit-select-all", "selectall"},
    {"Last32", "go-last", "last"},
    {"First32", "go-first", "first"},
    {"SaveSelection", nullptr, "saveselection"},
    {"SaveCustom", "document-export", "savecustom"},
    {"SaveAs", "document-save-as", "saveas"},
    {"Volume1", "audio-volume-high", "volume1"},
    {"Volume2", "audio-input-microphone", "volume2"},
    {"Volume3", "audio-card", "volume3"},
    {"Zoom100", "zoom-original", "zoom100"},
    {"ZoomOut", "zoom-out", "zoomout"},
    {"ZoomIn", "zoom-in", "zoomin"},
    {"SelectNone", "edit-select-none", "selectnone"},
    {"SelectAll", "edit-select-all", "selectall"},
    {"Equalizer", nullptr, "equalizer"},
    {"Help", "help-contents", "help"},
    {"OpenWith", nullptr, "openwith"},
    {"HighShelf", nullptr, "highshelf"},
    {"LowShelf", nullptr, "lowshelf"},
    {"HighPass", nullptr, "highpass"},
    {"LowPass", nullptr, "lowpass"},
    {"BandPass", nullptr, "bandpass"},
    {"Vibrato", nullptr, "vibrato"},
    {"Delay", nullptr, "delay"},
    {"Flanger", nullptr, "flanger"},
    {"Invert", nullptr, "invert"},
    {"Normalize", nullptr, "normalize"},
    {"FadeOut", nullptr, "fadeout"},
    {"FadeIn", nullptr, "fadein"},
    {"Minus20", nullptr, "minus20"},
    {"Plus20", nullptr, "plus20"},
    {"PlayAndRecord", nullptr, "playandrecord"},
    {"Record", "media-record", "record"},
    {"Stop", "media-playback-stop", "stop"},
    {"Pause", "media-playback-pause", "pause"},
    {"Play", "media-playback-start", "play"},
    {"Tag", nullptr, "tag"},
    {"Marker", nullptr, "marker"},
    {"New", "document-new", "new"},
    {"Open", "document-open", "open"},
    {"Save", "document-save", "save"},
    {"Close", "document-close", "close"},
    {"Exit", "application-exit", "exit"},
    {"Convert", nullptr, "convert"},
    {"Properties", "document-properties", "properties"},
    {"Resume", nullptr, "resume"},
    {"Redo", "edit-redo", "redo"},
    {"Undo", "edit-undo", "undo"},
    {"Paste", "edit-paste", "paste"},
    {"Copy", "edit-copy", "copy"},
    {"Delete", "edit-delete", "delete"},
    {"Cut", "edit-cut", "cut"},
    {"Mix", nullptr, "mix"},
    {"toolbar", nullptr, "toolbar"},
    {"Hat", "help-about", "about"},
    // Toolbar buttons without a menu picture
    {"PasteFromFile", nullptr, "pastefromfile"},
    {"PasteFromClipboard", "edit-paste", "paste"},
    {"MixFromFile", nullptr, "mixfromfile"},
    {"RemoveSilence", nullptr, "removesilence"},
    {"MakeSilent", nullptr, "makesilent"},
    {"StopRecord", nullptr, "stoprecord"},
    {"ChannelLeft", nullptr, "left"},
    {"ChannelRight", nullptr, "right"},
    {"AGC", nullptr, "agc"},
    {"Volume", nullptr, "volume"},
    {"Notch", nullptr, "notch"},
    {"FastFourier", nullptr, "fft"},
    {"InsSilence", nullptr, "inssilence"},
    {"Amplify", nullptr, "amplify"},
    {"AudioEnvelope", nullptr, "envelope"},
    {"Chorus", nullptr, "chorus"},
    {"AddNoise", nullptr, "addnoise"},
    {"Pitch", nullptr, "pitch"},
    {"Trim", nullptr, "trim"},
    {"Reverse", nullptr, "reverse"},
    // Small images of the window
    {"AppIcon", nullptr, "sonvia"},
    {"ImgFirst", nullptr, "small-first"},
    {"ImgLast", nullptr, "small-last"},
    {"ImgCollapse", nullptr, "small-collapse"},
    {"ImgExpand", nullptr, "small-expand"},
    {"ImgClose", nullptr, "small-close"},
    {"ImgBumpLeft", nullptr, "small-bumpleft"},
    {"ImgBumpRight", nullptr, "small-bumpright"},
    {"ImgSpeakerLeft", nullptr, "small-speakerleft"},
    {"ImgSpeakerRight", nullptr, "small-speakerright"},
};

// The keys of the menu image list, in their order.
constexpr const char* kMenuImageKeys[] = {
    "Player",        "Burn",          "SelectNumber", "Camera",    "Music",     "Resample",  "Toolbox",
    "FileInfo",      "SineWave",      "SelectLast32", "SelectFirst32", "SelectRange32", "SelectAll32",
    "Last32",        "First32",       "SaveSelection", "SaveCustom", "SaveAs",  "Volume1",   "Volume2",
    "Volume3",       "Zoom100",       "ZoomOut",      "ZoomIn",    "SelectNone", "SelectAll", "Equalizer",
    "Help",          "OpenWith",      "HighShelf",    "LowShelf",  "HighPass",  "LowPass",   "BandPass",
    "Vibrato",       "Delay",         "Flanger",      "Invert",    "Normalize", "FadeOut",   "FadeIn",
    "Minus20",       "Plus20",        "PlayAndRecord", "Record",   "Stop",      "Pause",     "Play",
    "Tag",           "Marker",        "New",          "Open",      "Save",      "Close",     "Exit",
    "Convert",       "Properties",    "Resume",       "Redo",      "Undo",      "Paste",     "Copy",
    "Delete",        "Cut",           "Mix",          "toolbar",   "Hat"};

// The menu items that carry a picture: the item's name, and the image key.
struct MenuIcon {
  const char* item;
  // Has to be in kMenuImageKeys, not just in kImages, because the position is looked up in
  // ilsIcons. Items may share a key: mnuShrink and mnuDecreaseAmp both show "Minus20".
  const char* key;
};
// Row order matters: SetMenuIcons stops at the first item that cannot be assigned, so one bad row
// costs all later rows their pictures.
constexpr MenuIcon kMenuIcons[] = {
    {"mnuBurn", "Burn"},
    {"mnuGotoSample", "SelectNumber"},
    {"mnuSaveBitmap", "Camera"},
    {"mnuAbout", "Hat"},
    {"mnuResample", "Resample"},
    {"mnuToolbox", "Toolbox"},
    {"mnuFileInformation", "FileInfo"},
    {"mnuNavigate", "SineWave"},
    {"mnuSelectAll", "SelectAll32"},
    {"mnuSelect", "SelectRange32"},
    {"mnuLastSample", "SelectLast32"},
    {"mnuFirstSample", "SelectFirst32"},
    {"mnuSoundDevices", "Volume3"},
    {"mnuRecordVol", "Volume2"},
    {"mnuPlaybackVol", "Volume1"},
    {"mnuZoomIn", "ZoomIn"},
    {"mnuZoomOut", "ZoomOut"},
    {"mnuZoom100", "Zoom100"},
    {"mnuHelp", "Help"},
    {"mnuOpenWith", "OpenWith"},
    {"mnuHighShelf", "HighShelf"},
    {"mnuLowShelf", "LowShelf"},
    {"mnuHighPass", "HighPass"},
    {"mnuLowPass", "LowPass"},
    {"mnuBandPass", "BandPass"},
    {"mnuVibrato", "Vibrato"},
    {"mnuDelay", "Delay"},
    {"mnuFlanger", "Flanger"},
    {"mnuInvert", "Invert"},
    {"mnuNormalize", "Normalize"},
    {"mnuFadeOut", "FadeOut"},
    {"mnuFadeIn", "FadeIn"},
    {"mnuShrink", "Minus20"},
    {"mnuDecreaseAmp", "Minus20"},
    {"mnuStretch", "Plus20"},
    {"mnuAmplify", "Plus20"},
    {"mnuPlayAndRecord", "PlayAndRecord"},
    {"mnuResumePlay", "Resume"},
    {"mnuPlay", "Play"},
    {"mnuPausePlay", "Pause"},
    {"mnuStopPlay", "Stop"},
    {"mnuStopRecord", "Stop"},
    {"mnuStartRecord", "Record"},
    {"mnuMarker", "Marker"},
    {"mnuInfo", "Tag"},
    {"mnuNew", "New"},
    {"mnuOpen", "Open"},
    {"mnuSaveNoChange", "Save"},
    {"mnuExit", "Exit"},
    {"mnuClose", "Close"},
    {"mnuSetup", "Properties"},
    {"mnuConvertSampleType", "Convert"},
    {"mnuCut", "Cut"},
    {"mnuCopy", "Copy"},
    {"mnuPaste", "Paste"},
    {"mnuUndo", "Undo"},
    {"mnuRedo", "Redo"},
    {"mnuDelete", "Delete"},
    {"mnuMix", "Mix"},
    {"mnuToolBar", "toolbar"},
    {"mnuLoadPlayer", "Player"},
};

// The theme standard pictures are looked up in: the desktop's own, else the one the
// program depends on.
void EnsureThemeFallback() {
  // FrameImage calls this every time, but the search paths and theme names are set only on the
  // first call.
  static bool done = false;
  if (done) return;
  done = true;
  // Platforms without a desktop theme (offscreen, minimal) search only the program's own
  // resources: add the desktop's icon folders.
  QStringList paths = QIcon::themeSearchPaths();
  // On a Linux desktop a data folder such as /usr/share gives /usr/share/icons. The folders go
  // behind the paths Qt already has, which therefore keep precedence.
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString icons = dir + QStringLiteral("/icons");
    if (!paths.contains(icons) && QDir(icons).exists()) paths.append(icons);
  }
  // This call replaces the whole list, which is why it was started from the existing paths and not
  // from an empty one.
  QIcon::setThemeSearchPaths(paths);
  // "hicolor" is the base theme that others fall back on and usually lacks the standard action
  // pictures, so it counts as no theme here. Any other fallback the desktop has set is kept.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
    QIcon::setFallbackThemeName(QStringLiteral("oxygen"));
  // The same test for the main theme: an empty name or "hicolor" becomes "oxygen", while a theme
  // the user chose stays.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("oxygen"));
}

// The picture with a disabled look that reads as such: grey and faint, where the style's own
// would leave a coloured picture nearly as it is.
QIcon WithGreyedDisabledLook(const QIcon& icon) {
  if (icon.isNull()) return icon;
  QIcon out;
  // The result holds fixed bitmaps in these sizes instead of the scalable source. QIcon shrinks a
  // bitmap for a size in between but does not enlarge one, so a use above 48 pixels needs a larger
  // size added here.
  for (const int size : {16, 22, 24, 32, 48}) {
    // The pixmap can differ in size from the request, smaller if the icon has nothing larger, or
    // larger on a high-density screen. The loops below therefore use the image's own width and
    // height.
    const QPixmap normal = icon.pixmap(size, size);
    if (normal.isNull()) continue;
    out.addPixmap(normal, QIcon::Normal);
    // Format_ARGB32 makes each pixel a QRgb with colour and alpha independent, which the cast and
    // the separate alpha change below rely on. A premultiplied format would need the colours
    // scaled along with the alpha.
    QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) {
        // Squeezes the brightness into the upper half, 128 to 255: black gives 128, a grey of 100
        // gives 178 and white gives 128 + 127 = 255.
        const int g = 128 + qGray(line[x]) / 2;
        // Multiplies before dividing, since 2 / 5 alone is 0 in whole numbers. Opaque 255 becomes
        // 102, and fully transparent pixels stay at 0.
        line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 5);
      }
    }
    // With a Disabled pixmap present, QIcon uses it instead of having the style derive one from
    // the normal picture.
    out.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
  }
  return out;
}

}  // namespace

// Returns the picture for a key, or a null icon when the key is unknown or neither the theme nor
// the resources have a picture for it.
QIcon frmMain::FrameImage(const QString& key) {
  // The static's initialiser runs the registration once, for its effect; the stored value is not
  // used. It has to come before the first look under ":/icons".
  static const bool resources = (InitFrameResources(), true);
  (void)resources;
  // Must precede the lookup: a picture chosen before the theme is set would stay in the cache for
  // the rest of the run.
  EnsureThemeFallback();
  // Lives until the program ends and is never cleared, so pictures already fetched do not follow a
  // later change of theme.
  static QHash<QString, QIcon> cache;
  // Looks for the entry itself and not for a usable icon, so a key that gave a null icon is also
  // answered from here without another search.
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QIcon icon;
  for (const ImageDef& d : kImages) {
    if (key != QLatin1String(d.key)) continue;
    if (d.theme && QIcon::hasThemeIcon(QString::fromLatin1(d.theme))) {
      icon = QIcon::fromTheme(QString::fromLatin1(d.theme));
    } else if (d.file) {
      const QString path = QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(d.file));
      // An QIcon made from a missing file is not null, only blank when drawn. The check keeps it
      // null, so that isNull() tells the truth.
      if (QFile::exists(path)) icon = QIcon(path);
    }
    break;
  }
  // Done before caching, so the pixel work is spent once per key.
  icon = WithGreyedDisabledLook(icon);
  cache.insert(key, icon);
  return icon;
}

// Adds the pictures in the order of kMenuImageKeys. Has to run before SetMenuIcons, which searches
// this list by key.
void frmMain::BuildImageLists() {
  for (const char* key : kMenuImageKeys) ilsIcons.Add(QString::fromLatin1(key), FrameImage(QString::fromLatin1(key)));
}

void frmMain::SetMenuIcons() {
  m_MenuIcons = std::make_unique<MenuIconDrawer>();
  m_MenuIcons->OwnerWindow = this;
  m_MenuIcons->Active = true;
  m_MenuIcons->BackColor = QApplication::palette().color(QPalette::Button);
  // The drawer gets the address of the frame's own list, so ilsIcons must stay in place while the
  // drawer uses it.
  m_MenuIcons->ImageList = &ilsIcons;
  for (const MenuIcon& row : kMenuIcons) {
    // AssignIcon is given one less than the position IndexOfKey reports: a result of 2 is passed
    // on as 1.
    const int index = ilsIcons.IndexOfKey(QString::fromLatin1(row.key)) - 1;
    // A failed assignment ends the routine; the rows after it get no picture.
    if (!m_MenuIcons->AssignIcon(QString::fromLatin1(row.item), index)) return;
  }
}
