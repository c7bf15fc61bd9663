// Printing the map of an area as numbered pages: the Liechtenstein sample
// set's centre at 1:25,000 to a PDF file, the pages' frame and title, and
// the printed roads where the view draws them; the print command itself
// with no printer, to the PDF file the user names.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "app/kestrin_doc.h"
#include "foundation/geo/angle_text.h"
#include "rastermap/map/tebin_map.h"
#include "view/print/map_printer.h"
#include "view/print/page_composer.h"
#include "view/print/print_params_dlg.h"
#include "tebin/gdi/device_context.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/document.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

constexpr double kZoom = 25000;

// The print's file and printer dialogs answered with one PDF file; with
// `landscape`, the print dialog and the page setup turn the paper, as a
// person who picks Orizzontale there.
struct ToPdf : CommonDialogHooks {
  std::string path;
  bool landscape = false;
  int asked = 0;
  int File(FileDialogRequest& request) override {
    ++asked;
    request.path = path;
    return IDOK;
  }
  // Where the system has a printer, its dialog's "print to file".
  int Print(PrintDialogRequest& request) override {
    ++asked;
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(QString::fromStdString(path));
    if (landscape) request.printer->setPageOrientation(QPageLayout::Landscape);
    return IDOK;
  }
  int PageSetup(QPrinter& printer, QWidget*) override {
    if (landscape) printer.setPageOrientation(QPageLayout::Landscape);
    return IDOK;
  }
};

class MapPrintTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1000, 800);
    QApplication::processEvents();
    const MapSetHeader& h = view_->raster_map()->GetSetHeader();
    centre_ = GeoPoint{h.nw_lon + (h.se_lon - h.nw_lon) / 2, h.se_lat + (h.nw_lat - h.se_lat) / 2};
  }

  // The PDF printer of the tests: A4, portrait.
  void SetUpPdf(QPrinter* printer, const std::string& path) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setPageSize(QPageSize(QPageSize::A4));
  }

  // How many page objects a PDF file holds.
  static int PdfPages(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return static_cast<int>(text.count(QRegularExpression("/Type\\s*/Page[^s]")));
  }

  // The first picture a PDF file holds, as Qt's PDF writer stores it (a
  // JPEG, or zlib-packed RGB); null when there is none.
  static QImage FirstPdfImage(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = file.readAll();
    const qsizetype at = pdf.indexOf("/Subtype /Image");
    if (at < 0) return {};
    const qsizetype begin = pdf.indexOf("stream\n", at) + 7;
    const qsizetype end = pdf.indexOf("endstream", begin);
    const QByteArray dict = pdf.mid(pdf.lastIndexOf("<<", at), begin - pdf.lastIndexOf("<<", at));
    QByteArray data = pdf.mid(begin, end - begin);
    auto number = [&dict](const char* key) {
      const QRegularExpressionMatch m = QRegularExpression(QString(key) + "\\s+(\\d+)").match(QString::fromLatin1(dict));
      return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    const int width = number("/Width"), height = number("/Height");
    if (dict.contains("/DCTDecode")) return QImage::fromData(data, "JPEG");
    if (!dict.contains("/FlateDecode") || width <= 0 || height <= 0) return {};
    // qUncompress wants the unpacked size in front of the zlib stream.
    const quint32 size = static_cast<quint32>(width) * static_cast<quint32>(height) * 3;
    QByteArray sized(4, 0);
    sized[0] = static_cast<char>(size >> 24);
    sized[1] = static_cast<char>(size >> 16);
    sized[2] = static_cast<char>(size >> 8);
    sized[3] = static_cast<char>(size);
    const QByteArray rgb = qUncompress(sized + data);
    if (rgb.size() < static_cast<qsizetype>(size)) return {};
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), width, height, width * 3, QImage::Format_RGB888)
        .copy();
  }

  // Page n of a PDF file as poppler draws it at 96 pixels per inch, where
  // a pixel of a page picture prints one pixel and 16 pixels are 12 points.
  QImage RenderedPdfPage(const std::string& pdf, int n) {
    const std::string stem = out_.File("rendered-" + std::to_string(n));
    QProcess renderer;
    renderer.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(n),
                                                QStringLiteral("-l"), QString::number(n), QString::fromStdString(pdf),
                                                QString::fromStdString(stem)});
    EXPECT_TRUE(renderer.waitForFinished(60000)) << "pdftoppm (poppler-utils) draws the PDF";
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
  }

  // The lowest line of dark ink of a picture: its top and bottom rows and
  // its leftmost and rightmost columns; top -1 without ink.
  struct InkLine {
    int top = -1, bottom = -1, left = -1, right = -1;
    int height() const { return bottom - top + 1; }
  };
  static InkLine LowestInkLine(const QImage& image) {
    InkLine line;
    for (int y = image.height() - 1; y >= 0; --y) {
      bool ink = false;
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) >= 100) continue;
        ink = true;
        if (line.left < 0 || x < line.left) line.left = x;
        line.right = std::max(line.right, x);
      }
      if (ink) {
        if (line.bottom < 0) line.bottom = y;
        line.top = y;
      } else if (line.bottom >= 0) {
        break;
      }
    }
    return line;
  }

  // `text` in `font` drawn at (x, y) on a white picture of `size`.
  static QImage TextAlone(QSize size, int x, int y, const std::string& text, const gdi::LogFont* font) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(&image);
    if (font) dc.SelectObject(gdi::Font(*font));
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.TextOut(x, y, text);
    dc.Flush();
    return image;
  }

  // True when every black pixel of `reference` is black on the page too.
  static bool InkPresent(const QImage& page, const QImage& reference) {
    int ink = 0;
    for (int y = 0; y < reference.height(); ++y)
      for (int x = 0; x < reference.width(); ++x) {
        if (qGray(reference.pixel(x, y)) != 0) continue;
        ++ink;
        if (qGray(page.pixel(x, y)) != 0) return false;
      }
    return ink > 0;
  }

  // Each picture of a PDF file as pdfimages reads it back: its page and its
  // size on paper in points (its pixels over its pixels per inch).
  struct PrintedPicture {
    int page = 0;
    double width = 0, height = 0;
  };
  static std::vector<PrintedPicture> PdfPictures(const std::string& pdf) {
    QProcess lister;
    lister.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf)});
    EXPECT_TRUE(lister.waitForFinished(60000)) << "pdfimages (poppler-utils) reads the PDF back";
    std::vector<PrintedPicture> pictures;
    for (const QString& line : QString::fromUtf8(lister.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
      const QStringList f = line.simplified().split(QLatin1Char(' '));
      if (f.size() < 14 || f[2] != QStringLiteral("image") || f[12].toDouble() <= 0 || f[13].toDouble() <= 0) continue;
      pictures.push_back(
          {f[0].toInt(), f[3].toDouble() / f[12].toDouble() * 72, f[4].toDouble() / f[13].toDouble() * 72});
    }
    return pictures;
  }

  // The PDF holds the job's pages, each with its one picture lying within
  // the printable part of `printer`'s page (caption included).
  static void ExpectPagesHoldTheirPictures(const std::string& pdf, const QPrinter& printer, const PrintJob& job) {
    EXPECT_EQ(PdfPages(pdf), job.last_page - job.first_page + 1);
    const QRectF page = printer.pageLayout().paintRect(QPageLayout::Point);
    const std::vector<PrintedPicture> pictures = PdfPictures(pdf);
    ASSERT_EQ(static_cast<int>(pictures.size()), job.last_page - job.first_page + 1);
    for (const PrintedPicture& p : pictures) {
      SCOPED_TRACE(p.page);
      EXPECT_LE(p.width, page.width() * 1.01 + 1) << "the picture runs off the page at the side";
      EXPECT_LE(p.height, page.height() * 1.01 + 1) << "the picture runs off the page at its foot";
    }
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
  GeoPoint centre_;
  testing::TempDir out_;
};

TEST_F(MapPrintTest, TheCentreAt1To25000PrintsAsNumberedPagesToAPdfFile) {
  const GeoPoint nw{centre_.lon - 150000, centre_.lat + 100000};
  const GeoPoint se{centre_.lon + 150000, centre_.lat - 100000};
  QPrinter printer(QPrinter::HighResolution);
  const std::string pdf = out_.File("centre.pdf");
  SetUpPdf(&printer, pdf);
  const PrintJob job = MapPrinter::JobFor(*view_, printer, nw, se, kZoom, true, true);

  // The grid as the page size gives it: tiles of the paper less the frame.
  const PaperMetrics paper = MapPrinter::MetricsOf(printer);
  MapPoint a, b;
  view_->raster_map()->GeoToMap(nw.lon, nw.lat, &a);
  view_->raster_map()->GeoToMap(se.lon, se.lat, &b);
  const double tile_w = paper.pixels_per_cm_x * (paper.width_cm - paper.margin_x_cm) * kZoom * 0.0001;
  const double tile_h = paper.pixels_per_cm_y * (paper.height_cm - paper.margin_y_cm) * kZoom * 0.0001;
  const int across = static_cast<int>(std::ceil((b.x - a.x) / tile_w));
  const int down = static_cast<int>(std::ceil((b.y - a.y) / tile_h));
  ASSERT_EQ(job.tiles_across, across);
  ASSERT_EQ(job.tiles_down, down);
  ASSERT_GT(across * down, 1);

  view_->map_printer().UseJob(job);
  ASSERT_TRUE(view_->PrintTo(printer, false, true));
  EXPECT_EQ(PdfPages(pdf), across * down);
  EXPECT_TRUE(hooks_.boxes().empty());

  // Each page: its title under the map and the numbers of its neighbours.
  gdi::LogFont bold;
  bold.height = -35;
  bold.width = 15;
  bold.weight = gdi::FW_BOLD;
  bold.char_set = gdi::DEFAULT_CHARSET;
  bold.out_precision = 6;
  bold.clip_precision = 1;
  bold.quality = gdi::PROOF_QUALITY;
  bold.pitch_and_family = 0x30;
  bold.face_name = "Arial";
  for (int page = 1; page <= job.page_count(); ++page) {
    SCOPED_TRACE(page);
    const QImage picture = view_->map_printer().ComposePage(page);
    ASSERT_FALSE(picture.isNull());
    const PageBlock block = ComputePageBlock(job, page);
    EXPECT_EQ(picture.size(), QSize(block.picture_width, block.picture_height));
    QImage probe(1, 1, QImage::Format_RGB32);
    gdi::DeviceContext measure(&probe);
    measure.SelectObject(gdi::Font(bold));
    const std::string title = PageComposer::PageTitle(page);
    const int left = std::max(0, (block.frame_width - measure.GetTextExtent(title).cx) / 2);
    const int y = block.frame_height + job.title_line_step();
    EXPECT_TRUE(InkPresent(picture, TextAlone(picture.size(), left, y, title, &bold)));
    // Another page's title is not what is printed there.
    const std::string wrong = PageComposer::PageTitle(page + 1);
    EXPECT_FALSE(InkPresent(picture, TextAlone(picture.size(), left, y, wrong, &bold)));

    const NeighbourPages n = NeighboursOf(job, page);
    const int digit = measure.GetTextExtent("9").cx;  // of the default font below
    gdi::DeviceContext plain(&probe);
    const int digit_plain = plain.GetTextExtent("9").cx;
    (void)digit;
    char number[8];
    if (n.right) {
      std::snprintf(number, sizeof number, "%03d", n.right);
      const int cy = plain.GetTextExtent("9").cy;
      EXPECT_TRUE(InkPresent(picture, TextAlone(picture.size(), block.frame_width - job.unit_width,
                                                (block.frame_height - cy) / 2, number, nullptr)));
    }
    if (n.below) {
      std::snprintf(number, sizeof number, "%03d", n.below);
      EXPECT_TRUE(InkPresent(picture, TextAlone(picture.size(), (block.frame_width - digit_plain) / 2,
                                                block.frame_height - job.unit_height, number, nullptr)));
    }
  }
}

TEST_F(MapPrintTest, PrintedRoadsLieAtTheSameGeographicPointsAsTheViewsRoads) {
  view_->ZoomAt(kZoom, view_->width() / 2, view_->height() / 2, false);
  view_->ScrollToPoint(centre_.lon, centre_.lat, view_->width() / 2, view_->height() / 2, true, true);
  QApplication::processEvents();
  if (view_->network_shown()) { ASSERT_TRUE(view_->ExecuteOwnCommand(CKestrinView::kCmdNetwork)); }
  ASSERT_FALSE(view_->network_shown());
  const QImage maps_only = view_->CaptureClientBitmap();
  ASSERT_TRUE(view_->ExecuteOwnCommand(CKestrinView::kCmdNetwork));
  ASSERT_TRUE(view_->network_shown());
  const QImage with_roads = view_->CaptureClientBitmap();

  // The view's visible area printed at the view's zoom, without the frame.
  const GeoRect visible = view_->viewport().VisibleArea();
  QPrinter printer(QPrinter::HighResolution);
  SetUpPdf(&printer, out_.File("roads.pdf"));
  PrintJob job = MapPrinter::JobFor(*view_, printer, GeoPoint{visible.west, visible.north},
                                    GeoPoint{visible.east, visible.south}, kZoom, false, true);
  view_->map_printer().UseJob(job);
  ASSERT_TRUE(view_->PrintTo(printer, false, true));
  const QImage page = view_->map_printer().ComposePage(1);
  ASSERT_FALSE(page.isNull());

  CTebinMap* map = view_->raster_map();
  int compared = 0, matched = 0;
  for (int y = 10; y < with_roads.height() - 10 && compared < 400; y += 3) {
    for (int x = 10; x < with_roads.width() - 10 && compared < 400; x += 3) {
      if (with_roads.pixel(x, y) == maps_only.pixel(x, y)) continue;  // no road here
      GeoPoint g;
      if (!view_->viewport().WindowToGeo(x, y, &g)) continue;
      MapPoint m;
      ASSERT_TRUE(map->GeoToMap(g.lon, g.lat, &m));
      const int px = static_cast<int>((m.x - job.x0) * 10000.0 / kZoom);
      const int py = static_cast<int>((m.y - job.y0) * 10000.0 / kZoom);
      if (px < 1 || py < 1 || px >= page.width() - 1 || py >= page.height() - 1) continue;
      ++compared;
      bool same = false;
      for (int dy = -1; dy <= 1 && !same; ++dy)
        for (int dx = -1; dx <= 1 && !same; ++dx) same = page.pixel(px + dx, py + dy) == with_roads.pixel(x, y);
      matched += same;
    }
  }
  ASSERT_GT(compared, 50);
  EXPECT_GT(matched * 10, compared * 9) << matched << " of " << compared;
}

// The program's own print command with no printer to print on: the
// parameters dialog, then the PDF file the user names, then every page of
// the map in that file.
TEST_F(MapPrintTest, ThePrintCommandPrintsTheVisibleMapToTheChosenPdfFile) {
  const std::string pdf = out_.File("printed.pdf");
  ToPdf answers;
  answers.path = pdf;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  testing::OnNextModal([](Dialog* parameters) {
    auto* ok = qobject_cast<QAbstractButton*>(parameters->Item(IDOK));
    ASSERT_NE(ok, nullptr);
    ok->click();
  });
  view_->ExecuteOwnCommand(res::kCmdFilePrint);
  SetCommonDialogHooks(previous);

  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
  const PrintJob& job = view_->map_printer().job();
  ASSERT_GE(job.page_count(), 1);
  EXPECT_EQ(PdfPages(pdf), job.last_page - job.first_page + 1);

  // The first page carries the first page's picture of the map.
  const QImage expected = view_->map_printer().ComposePage(job.first_page).convertToFormat(QImage::Format_RGB32);
  const QImage printed = FirstPdfImage(pdf).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(printed.size(), expected.size());
  int compared = 0, close = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < expected.height(); y += 7)
    for (int x = 0; x < expected.width(); x += 7) {
      const QRgb a = expected.pixel(x, y), b = printed.pixel(x, y);
      ++compared;
      close += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
      colours.insert(b);
    }
  EXPECT_GT(close * 100, compared * 95) << close << " of " << compared;
  // A map, not a blank or single-coloured sheet: its areas, roads and names.
  EXPECT_GT(colours.size(), 8u);
}


// Without a printer the pages go to a PDF file that the save dialog names,
// after Stampa's print dialog or straight away (Stampa diretta). A file of
// that name is replaced only when the person says so; No goes back to the
// dialog, which offers the name again.
TEST_F(MapPrintTest, AnExistingPdfFileIsReplacedOnlyWhenThePersonSaysSo) {
  // The print dialog of a system without printers leaves the printer
  // without a file; the save dialog answers with `names` in turn, and is
  // cancelled once they are used up.
  struct NoPrinter : CommonDialogHooks {
    std::vector<std::string> names;
    std::vector<std::string> offered;  // the name each save dialog opened with
    int Print(PrintDialogRequest& request) override {
      request.printer->setOutputFileName(QString());
      request.printer->setOutputFormat(QPrinter::PdfFormat);
      return IDOK;
    }
    int File(FileDialogRequest& request) override {
      offered.push_back(request.path);
      if (offered.size() > names.size()) return IDCANCEL;
      request.path = names[offered.size() - 1];
      return IDOK;
    }
  };
  const std::string earlier = out_.File("earlier.pdf");
  const std::string fresh = out_.File("fresh.pdf");
  const struct {
    const char* name;
    std::vector<std::string> names;
    std::vector<int> answers;  // to "replace it?"
    std::string printed;       // the file the pages went to, or none
  } cases[] = {
      {"replaced when the person says yes", {earlier}, {IDYES}, earlier},
      {"no goes back to the dialog", {earlier, fresh}, {IDNO}, fresh},
      {"no, then the dialog cancelled", {earlier}, {IDNO}, ""},
      {"a new name is not asked about", {fresh}, {}, fresh},
  };
  for (const int command : {static_cast<int>(res::kCmdFilePrint), static_cast<int>(ID_FILE_PRINT_DIRECT)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (command == ID_FILE_PRINT_DIRECT ? ", Stampa diretta" : ", Stampa"));
      testing::WriteFile(earlier, "earlier");
      std::filesystem::remove(fresh);
      app_->printer().setOutputFileName(QString());
      app_->printer().setOutputFormat(QPrinter::PdfFormat);
      NoPrinter answers;
      answers.names = c.names;
      for (int answer : c.answers) hooks_.QueueAnswer(answer);
      const size_t boxes_before = hooks_.boxes().size();
      CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
      if (!c.printed.empty())
        testing::OnNextModal([](Dialog* parameters) { parameters->ItemAs<QAbstractButton>(IDOK)->click(); });
      view_->ExecuteOwnCommand(command);
      SetCommonDialogHooks(previous);

      ASSERT_EQ(hooks_.boxes().size(), boxes_before + c.answers.size());
      if (!c.answers.empty()) {
        const auto& box = hooks_.boxes()[boxes_before];
        EXPECT_NE(box.text.find(earlier), std::string::npos) << box.text;
        EXPECT_EQ(box.flags & 0xF, static_cast<uint32_t>(MB_YESNO)) << box.text;
      }
      EXPECT_EQ(answers.offered.size(), c.names.size() + (c.printed.empty() ? 1 : 0));
      if (answers.offered.size() > 1) {
        EXPECT_EQ(answers.offered[1], earlier) << "the dialog offers the name again";
      }
      EXPECT_EQ(testing::ReadFile(earlier) == "earlier", c.printed != earlier) << "the earlier file";
      if (!c.printed.empty()) {
        EXPECT_GE(PdfPages(c.printed), 1);
      }
      EXPECT_EQ(std::filesystem::exists(fresh), c.printed == fresh);
    }
  }
}

// Every bad value of "Parametri di stampa" is refused: a message that says
// what is expected, the dialog open with the text kept and the focus on the
// field, and nothing printed.
TEST_F(MapPrintTest, BadPrintParametersAreRefusedWithTheTextKept) {
  const std::string pdf = out_.File("refused.pdf");
  ToPdf answers;
  answers.path = pdf;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  struct Case {
    int field;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {CPrintParamsDlg::kWest, "xyz", "Ovest non valido"},
      {CPrintParamsDlg::kSouth, "47.99", "Sud non valido"},
      {CPrintParamsDlg::kTileWidth, "0", "Larghezza non valida"},
      {CPrintParamsDlg::kTileWidth, "abc", "Larghezza non valida"},
      {CPrintParamsDlg::kTileHeight, "-3", "Altezza non valida"},
      {CPrintParamsDlg::kZoom, "scala", "Scala non valida"},
      {CPrintParamsDlg::kTileWidth, "0.001", "I quadri sono troppo piccoli"},
  };
  for (const Case& c : cases) {
    const size_t boxes = hooks_.boxes().size();
    bool stayed = false, focused = false;
    std::string kept;
    testing::OnNextModal([&](Dialog* parameters) {
      parameters->SetItemText(c.field, c.text);
      parameters->ItemAs<QAbstractButton>(IDOK)->click();
      stayed = parameters->isVisible();
      kept = parameters->ItemText(c.field);
      QWidget* focus = parameters->focusWidget();
      focused = focus && (focus == parameters->Item(c.field) || parameters->Item(c.field)->isAncestorOf(focus));
      parameters->EndDialog(IDCANCEL);
    });
    view_->ExecuteOwnCommand(res::kCmdFilePrint);
    EXPECT_TRUE(stayed) << c.text;
    EXPECT_TRUE(focused) << c.text;
    EXPECT_EQ(kept, c.text);
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1) << c.text;
    EXPECT_EQ(hooks_.boxes().back().text.rfind(c.says, 0), 0u) << hooks_.boxes().back().text;
  }
  SetCommonDialogHooks(previous);
  // The target is chosen first, once a print; nothing is written to it.
  EXPECT_EQ(answers.asked, static_cast<int>(std::size(cases)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}


// A value the dialog refuses, typed and confirmed with Enter (the box loses
// it first, then the dialog refuses it): the grid shown stays as it was and
// the print goes on over the area shown before, once the value is mended.
TEST_F(MapPrintTest, ARefusedValueLeavesThePageCountAndTheAreaAsTheyWere) {
  const std::string pdf = out_.File("kept.pdf");
  ToPdf answers;
  answers.path = pdf;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  struct Case {
    int field;
    const char* text;  // "" : the east edge's own value, one degree further
    const char* says;
  };
  const Case cases[] = {
      {CPrintParamsDlg::kWest, "xyz", "Ovest non valido"},
      {CPrintParamsDlg::kWest, "", "Ovest non valido"},
      {CPrintParamsDlg::kSouth, "99.00.00.000", "Sud non valido"},
      {CPrintParamsDlg::kTileWidth, "abc", "Larghezza non valida"},
      {CPrintParamsDlg::kZoom, "scala", "Scala non valida"},
      {CPrintParamsDlg::kTileHeight, "0.001", "I quadri sono troppo piccoli"},
  };
  const int kGrid[] = {CPrintParamsDlg::kAcross, CPrintParamsDlg::kDown, CPrintParamsDlg::kLastPage};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t boxes = hooks_.boxes().size();
    std::vector<std::string> before, after;
    std::string original;
    bool stayed = false, confirmed = false;
    testing::OnNextModal([&](Dialog* parameters) {
      for (int id : kGrid) before.push_back(parameters->ItemText(id));
      original = parameters->ItemText(c.field);
      std::string text = c.text;
      if (text.empty()) {
        int32_t east = 0;
        ASSERT_TRUE(ParseTypedAngle(parameters->ItemText(CPrintParamsDlg::kEast), 180, &east));
        text = FormatAngle(east + 3600000, true);
      }
      QWidget* box = parameters->Item(c.field);
      auto* edit = qobject_cast<QLineEdit*>(box);
      if (!edit) edit = box->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromStdString(text));
      QTest::keyClick(edit, Qt::Key_Return);
      // Enter in a box may or may not press the dialog's default button.
      if (hooks_.boxes().size() == boxes && parameters->isVisible())
        parameters->ItemAs<QAbstractButton>(IDOK)->click();
      stayed = parameters->isVisible();
      for (int id : kGrid) after.push_back(parameters->ItemText(id));
      // Mended, the print goes on over the area shown before.
      parameters->SetItemText(c.field, original);
      parameters->ItemAs<QAbstractButton>(IDOK)->click();
      confirmed = !parameters->isVisible();
      if (!confirmed) parameters->EndDialog(IDCANCEL);
    });
    view_->ExecuteOwnCommand(res::kCmdFilePrint);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(confirmed) << hooks_.boxes().back().text;
    ASSERT_GE(hooks_.boxes().size(), boxes + 1);
    EXPECT_EQ(hooks_.boxes()[boxes].text.rfind(c.says, 0), 0u) << hooks_.boxes()[boxes].text;
    if (confirmed) { EXPECT_EQ(std::to_string(view_->map_printer().job().page_count()), before.back()); }
  }
  SetCommonDialogHooks(previous);
}

// The title block reads on every page, in portrait and in landscape: each
// page picture, scaled onto the paper as the print does, lies on the page
// with its last caption line, and that line's figures stand at least 10
// picture pixels tall (7.5 points on paper), in the narrow last column too.
TEST_F(MapPrintTest, CaptionsReadOnEveryPageOfAPortraitAndALandscapePrint) {
  for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
    SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
    QPrinter printer(QPrinter::HighResolution);
    const std::string pdf = out_.File(orientation == QPageLayout::Portrait ? "portrait.pdf" : "landscape.pdf");
    SetUpPdf(&printer, pdf);
    printer.setPageOrientation(orientation);
    // Two columns, the second a sliver; one row of the full tile height.
    const PaperMetrics paper = MapPrinter::MetricsOf(printer);
    const double tile_w = paper.pixels_per_cm_x * (paper.width_cm - paper.margin_x_cm) * kZoom * 0.0001;
    const double tile_h = paper.pixels_per_cm_y * (paper.height_cm - paper.margin_y_cm) * kZoom * 0.0001;
    MapPoint c;
    ASSERT_TRUE(view_->raster_map()->GeoToMapPoint(centre_, &c));
    GeoPoint nw, se;
    view_->raster_map()->MapToGeo(static_cast<int32_t>(c.x - tile_w * 0.55), static_cast<int32_t>(c.y - tile_h * 0.49),
                                  &nw);
    view_->raster_map()->MapToGeo(static_cast<int32_t>(c.x + tile_w * 0.55), static_cast<int32_t>(c.y + tile_h * 0.49),
                                  &se);
    const PrintJob job = MapPrinter::JobFor(*view_, printer, nw, se, kZoom, true, false);
    ASSERT_EQ(job.tiles_across, 2);
    ASSERT_EQ(job.tiles_down, 1);
    view_->map_printer().UseJob(job);
    ASSERT_TRUE(view_->PrintTo(printer, false, true));
    EXPECT_EQ(PdfPages(pdf), 2);

    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double to_paper = printer.resolution() / 96.0;
    for (int n = 1; n <= job.page_count(); ++n) {
      SCOPED_TRACE(n);
      const QImage picture = view_->map_printer().ComposePage(n).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(picture.isNull());
      EXPECT_LE(picture.width() * to_paper, page.width() + 1);
      EXPECT_LE(picture.height() * to_paper, page.height() + 1);
      const PageBlock block = ComputePageBlock(job, n);
      // The latitude line: the last of the title block.
      const int top = block.frame_height + 5 * job.title_line_step();
      ASSERT_LT(top, picture.height());
      int first = -1, last = -1;
      for (int y = top; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (qGray(picture.pixel(x, y)) < 100) {
            if (first < 0) first = y;
            last = y;
            break;
          }
      ASSERT_GE(first, 0) << "no latitude line";
      EXPECT_LT(last, picture.height() - 1) << "the line runs off the picture";
      EXPECT_GE(last - first + 1, 10) << "figures too small to read";

      // The printed page itself: its lowest line, the latitudes, lies whole
      // on the paper and stands as tall as a 12-point line of the same words.
      const QImage printed = RenderedPdfPage(pdf, n);
      ASSERT_FALSE(printed.isNull());
      const InkLine line = LowestInkLine(printed);
      ASSERT_GE(line.top, 0) << "nothing printed";
      EXPECT_GT(line.left, 0) << "the latitudes run off the paper";
      EXPECT_LT(line.right, printed.width() - 1) << "the latitudes run off the paper";
      EXPECT_LT(line.bottom, printed.height() - 1) << "the latitudes run off the paper";
      gdi::LogFont twelve_points;
      twelve_points.height = -16;
      const InkLine reference =
          LowestInkLine(TextAlone(QSize(600, 40), 0, 0, "NO lat:47.08.00.000 NE lat:47.08.00.000", &twelve_points));
      ASSERT_GT(reference.height(), 8);
      EXPECT_GE(line.height(), reference.height() - 1) << "captions printed smaller than 12 points";
    }
  }
}

// The paper chosen in the print dialog is the paper the tiles are laid out
// for: the parameters dialog opens on it, and every page's picture, caption
// included, lies on its page. (Chosen after the tiles, landscape paper took
// pictures laid out for portrait paper, cut at the page's foot.)
TEST_F(MapPrintTest, TilesAreLaidOutForThePaperChosenInThePrintDialog) {
  const std::string pdf = out_.File("landscape.pdf");
  ToPdf answers;
  answers.path = pdf;
  answers.landscape = true;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  int asked_before = -1;
  std::string tile_width, tile_height, pages_shown;
  testing::OnNextModal([&](Dialog* parameters) {
    asked_before = answers.asked;
    if (!parameters->IsButtonChecked(CPrintParamsDlg::kCrosses))
      parameters->ItemAs<QAbstractButton>(CPrintParamsDlg::kCrosses)->click();
    tile_width = parameters->ItemText(CPrintParamsDlg::kTileWidth);
    tile_height = parameters->ItemText(CPrintParamsDlg::kTileHeight);
    pages_shown = parameters->ItemText(CPrintParamsDlg::kLastPage);
    parameters->ItemAs<QAbstractButton>(IDOK)->click();
  });
  view_->ExecuteOwnCommand(res::kCmdFilePrint);
  SetCommonDialogHooks(previous);

  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
  EXPECT_EQ(asked_before, 1) << "the paper is chosen before the tiles";
  EXPECT_GT(std::atof(tile_width.c_str()), std::atof(tile_height.c_str())) << "tiles of landscape paper";
  const PrintJob& job = view_->map_printer().job();
  EXPECT_EQ(std::to_string(job.page_count()), pages_shown);
  ExpectPagesHoldTheirPictures(pdf, app_->printer(), job);
}

// The preview's page setup, or the print dialog its print button opens, may
// turn the paper after the tiles were laid out: they are laid out again for
// the paper the pages print on.
TEST_F(MapPrintTest, PaperTurnedFromThePreviewGetsTilesLaidOutForIt) {
  for (const bool page_setup : {true, false}) {
    SCOPED_TRACE(page_setup ? "page setup, then print" : "print");
    app_->printer().setPageOrientation(QPageLayout::Portrait);
    const std::string pdf = out_.File(page_setup ? "setup.pdf" : "print.pdf");
    ToPdf answers;
    answers.path = pdf;
    answers.landscape = true;
    CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
    bool previewed = false;
    std::function<void()> press;  // the preview's buttons, once it shows
    press = [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->findChild<QPrintPreviewWidget*>()) {
        QTimer::singleShot(5, press);
        return;
      }
      previewed = true;
      auto action = [modal](const char* text) {
        for (QAction* a : modal->findChildren<QAction*>())
          if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", text)) return a;
        return static_cast<QAction*>(nullptr);
      };
      if (page_setup) action("Page setup")->trigger();
      action("Print")->trigger();
      if (modal->isVisible()) qobject_cast<QDialog*>(modal)->reject();
    };
    testing::OnNextModal([&](Dialog* parameters) {
      if (!parameters->IsButtonChecked(CPrintParamsDlg::kCrosses))
        parameters->ItemAs<QAbstractButton>(CPrintParamsDlg::kCrosses)->click();
      parameters->ItemAs<QAbstractButton>(IDOK)->click();
      QTimer::singleShot(0, press);
    });
    view_->ExecuteOwnCommand(res::kCmdFilePrintPreview);
    SetCommonDialogHooks(previous);

    ASSERT_TRUE(previewed);
    EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
    ASSERT_EQ(app_->printer().pageLayout().orientation(), QPageLayout::Landscape);
    ExpectPagesHoldTheirPictures(pdf, app_->printer(), view_->map_printer().job());
  }
}

// "&Definisci Area" ends the dialog; the region then drawn on the map opens
// it again with the region's corners, and the print goes to the printer (or
// file) chosen before, without asking again.
TEST_F(MapPrintTest, TheAreaDrawnAfterDefinisciAreaPrintsToTheTargetChosenBefore) {
  const std::string pdf = out_.File("area.pdf");
  ToPdf answers;
  answers.path = pdf;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  testing::OnNextModal([](Dialog* parameters) {
    parameters->ItemAs<QAbstractButton>(CPrintParamsDlg::kDefineArea)->click();
  });
  view_->ExecuteOwnCommand(res::kCmdFilePrint);
  ASSERT_TRUE(view_->map_printer().area_requested());
  ASSERT_TRUE(view_->selection_mode());

  bool reopened = false;
  GeoPoint shown_nw{}, shown_se{};
  testing::OnNextModal([&](Dialog* parameters) {
    reopened = true;
    ParseTypedAngle(parameters->ItemText(CPrintParamsDlg::kWest), 180, &shown_nw.lon);
    ParseTypedAngle(parameters->ItemText(CPrintParamsDlg::kNorth), 90, &shown_nw.lat);
    ParseTypedAngle(parameters->ItemText(CPrintParamsDlg::kEast), 180, &shown_se.lon);
    ParseTypedAngle(parameters->ItemText(CPrintParamsDlg::kSouth), 90, &shown_se.lat);
    parameters->ItemAs<QAbstractButton>(IDOK)->click();
  });
  const QPoint from(120, 100), to(420, 330);
  GeoPoint nw, se;
  ASSERT_TRUE(view_->viewport().WindowToGeo(from.x(), from.y(), &nw));
  ASSERT_TRUE(view_->viewport().WindowToGeo(to.x(), to.y(), &se));
  QTest::mousePress(view_, Qt::LeftButton, {}, from);
  QTest::mouseMove(view_, to);
  QTest::mouseRelease(view_, Qt::LeftButton, {}, to);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(pdf)); }, 60000));
  SetCommonDialogHooks(previous);

  ASSERT_TRUE(reopened);
  EXPECT_EQ(answers.asked, 1) << "the target is chosen once";
  // The corners as the dialog shows them: to the thousandth of a second.
  EXPECT_NEAR(shown_nw.lon, nw.lon, 1);
  EXPECT_NEAR(shown_nw.lat, nw.lat, 1);
  EXPECT_NEAR(shown_se.lon, se.lon, 1);
  EXPECT_NEAR(shown_se.lat, se.lat, 1);
  EXPECT_GE(PdfPages(pdf), 1);
}

}  // namespace
}  // namespace tebin
