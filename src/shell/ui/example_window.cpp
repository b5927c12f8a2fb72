/*
 * Holds the table of sample input formats and the window that shows one of them. exampleTable
 * pairs each window name with a caption, a sample file under :/examples/, whether the sample is
 * shown as a worksheet and its explanatory lines; FindExample looks an entry up by name.
 * ExampleWindow loads the sample through ExampleSampleText, shows it as a grid or as fixed-width
 * text above red explanatory labels, and sizes and centres itself the first time it is shown.
 */
#include "shell/ui/example_window.hpp"

#include <algorithm>

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/ui/pictures.hpp"
#include "shell/ui/window_style.hpp"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResourcesOnce() {
  // The static local runs Q_INIT_RESOURCE on the first call only, however many callers there are.
  static const bool done = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)done;
}

namespace prisk {

void InitShellResources() { InitResourcesOnce(); }

namespace {

// Texts shared by the windows of one family.
constexpr const char* kCommentRule =
    "Le righe che hanno come primo carattere  la barra (/) o l'apice (') sono considerate di "
    "commento e vengono ignorate dal programma";
// The same rule as kCommentRule with a final period; the estimation samples use it.
constexpr const char* kCommentRuleDouble =
    "Le righe che hanno come primo carattere  la barra (/) o l'apice (') sono considerate di "
    "commento e vengono ignorate dal programma.";
constexpr const char* kOnePoint =
    "Ogni riga contiene tutti e soli i dati relativi ad un punto; devono essere inseriti in "
    "sequenza:";
constexpr const char* kOneDoublePoint =
    "Ogni riga contiene tutti e soli i dati relativi ad un punto doppio; devono essere inseriti "
    "in sequenza:";
constexpr const char* kIdentifier =
    "- identificativo del punto, anche alfanumerico, senza spazi, massimo 8 caratteri;";
constexpr const char* kSeparators =
    "I campi devono essere separati solo da spazi (in numero a piacere) o da tabulazione, il "
    "separatore dei decimali può essere il punto o la virgola.";
constexpr const char* kHeaderRow = "Riga di intestazione ignorata dal programma.";
constexpr const char* kColumnA =
    "In colonna \"A\" va inserito l'identificativo del punto (anche alfanumerico).";

constexpr const char* kLimitConversion =
    "Il programma accetta al massimo 50000 punti da trasformare. Per quantità elevate di punti "
    "da trasformare è opportuno utilizzare il formato ASCII che offre tempi di elaborazione "
    "nettamente più brevi.";
constexpr const char* kLimitEstimation =
    "Il programma accetta al massimo 10000 punti doppi. Per quantità elevate di punti da "
    "trattare è opportuno utilizzare il formato ASCII che offre tempi di elaborazione "
    "nettamente più brevi.";
constexpr const char* kLimitApplication =
    "Il programma accetta al massimo 50000 punti a cui applicare i parametri. Per quantità "
    "elevate di punti da trattare è opportuno utilizzare il formato ASCII che offre tempi di "
    "elaborazione nettamente più brevi.";
// The same as kLimitApplication but for writing the number with a thousands dot; only the plane
// application text sample uses it.
constexpr const char* kLimitPlaneApplication =
    "Il programma accetta al massimo 50.000 punti a cui applicare i parametri. Per quantità "
    "elevate di punti da trattare è opportuno utilizzare il formato ASCII che offre tempi di "
    "elaborazione nettamente più brevi.";

constexpr const char* kSpatialCode0 = "0 = punto da non utilizzare;";
constexpr const char* kSpatialCodes123 =
    "1 = utilizza la quota;              2 = utilizza  lat. e long;          3 = utilizza lat. "
    "long. e quota.";

}  // namespace

const std::vector<ExampleDefinition>& exampleTable() {
  // Built on the first call and kept for the whole process, so pointers from FindExample stay
  // valid.
  static const std::vector<ExampleDefinition> table = {
      {"es_prisk_as", "esempio input  *.txt", "esempio_conversione.txt", false,
       {kCommentRule, kOnePoint, kIdentifier,
        "- latitudine del punto in gradi sessagesimali (gg.ppssdddd), oppure coordinata Nord "
        "espressa in metri;",
        "- longitudine del punto in gradi sessagesimali (gg.ppssdddd), oppure coordinata Est "
        "espressa in metri;",
        "- quota del punto, se necessaria, espressa in metri.",
        "Le coordinate planimetriche devono essere tutte geografiche o tutte piane.", kSeparators,
        kLimitConversion}},
      {"es_prisk_ex", "esempio input Excel", "esempio_conversione_excel.tsv", true,
       {kHeaderRow,
        "In colonna \"A\" va inserito il numero distintivo del punto (anche alfanumerico).",
        "In colonna \"B\" va inserita la Latitudine del punto espressa in gradi sessagesimali "
        "(gg.ppssdddd), oppure la coordinata NORD espressa in metri; le coordinate devono essere "
        "tutte geografiche o tutte piane.",
        "In colonna \"C\" va inserita la Longitudine del punto espressa in gradi sessagesimali "
        "(gg.ppssdddd), oppure la coordinata EST espressa in metri; le coordinate devono essere "
        "tutte geografiche o tutte piane.",
        "In colonna \"D\" va inserita, se necessaria,  la quota espressa in metri.",
        kLimitConversion}},
      {"es_ca_spaz_as", "esempio input  *.txt", "esempio_calcolo_spaziale.txt", false,
       {kCommentRuleDouble, kOneDoublePoint, kIdentifier,
        "- latitudine e longitudine del punto in gradi sessagesimali (gg.ppssdddd) e quota in "
        "metri, nel sistema di partenza;",
        "- latitudine e longitudine del punto in gradi sessagesimali (gg.ppssdddd) e quota in "
        "metri, nel sistema di arrivo;",
        "- codice di utilizzo del punto:", kSpatialCode0, kSpatialCodes123, kSeparators,
        kLimitEstimation}},
      {"es_ca_spaz_ex", "esempio input Excel", "esempio_calcolo_spaziale_excel.tsv", true,
       {kHeaderRow, kColumnA,
        "Nelle colonne \"B\", \"C\" e \"D\" vanno inserite la latitudine e la longitudine del "
        "punto in gradi sessagesimali (gg.ppssdddd) e la quota in metri, nel sistema di "
        "partenza.",
        "Nelle colonne \"E\", \"F\" e \"G\" vanno inserite la latitudine e la longitudine del "
        "punto in gradi sessagesimali (gg.ppssdddd) e la quota in metri, nel sistema di arrivo.",
        "In colonna \"H\" va inserito il codice di utilizzo del punto:", kSpatialCode0,
        kSpatialCodes123, kLimitEstimation}},
      {"es_ap_spaz_as", "esempio input  *.txt", "esempio_applicazione_spaziale.txt", false,
       {kCommentRule, kOnePoint, kIdentifier,
        "- latitudine del punto in gradi sessagesimali (gg.ppssdddd) nel sistema di partenza;",
        "- longitudine del punto in gradi sessagesimali (gg.ppssdddd) nel sistema di partenza;",
        "- quota del punto, espressa in metri, nel sistema di partenza.", kSeparators,
        kLimitApplication}},
      {"es_ap_spaz_ex", "esempio input Excel", "esempio_applicazione_spaziale_excel.tsv", true,
       {kHeaderRow, kColumnA,
        "In colonna \"B\" va inserita la latitudine del punto nel sistema di partenza, espressa "
        "in gradi sessagesimali (gg.ppssdddd).",
        "In colonna \"C\" va inserita la longitudine del punto nel sistema di partenza, espressa "
        "in gradi sessagesimali (gg.ppssdddd).",
        "In colonna \"D\" va inserita la quota del punto nel sistema di partenza, espressa in "
        "metri.",
        kLimitApplication}},
      {"es_ca_piane_as", "Esempio imput *.txt", "esempio_calcolo_piano.txt", false,
       {kCommentRuleDouble, kOneDoublePoint, kIdentifier,
        "- coordinate Nord ed Est del punto nel sistema di partenza, espresse in metri;",
        "- coordinate Nord ed Est del punto nel sistema di arrivo, espresse in metri;",
        "- codice di utilizzo del punto:", "0 = punto da non utilizzare;",
        "1 = punto da utilizzare.", kSeparators, kLimitEstimation}},
      {"es_ca_piane_ex", "Esempio imput Excel", "esempio_calcolo_piano_excel.tsv", true,
       {kHeaderRow, kColumnA,
        "Nelle colonne \"B\" e \"C\" vanno inserite le coordinate Nord ed Est del punto nel "
        "sistema di partenza, espresse in metri.",
        "Nelle colonne \"D\" e \"E\" vanno inserite le coordinate Nord ed Est del punto nel "
        "sistema di arrivo, espresse in metri.",
        "In colonna \"F\" va inserito il codice di utilizzo del punto:",
        "0 = punto da non utilizzare  1 = punto da utilizzare", kLimitEstimation}},
      {"es_ap_piane_as", "esempio input  *.txt", "esempio_applicazione_piana.txt", false,
       {kCommentRule, kOnePoint, kIdentifier,
        "- coordinata Nord del punto nel sistema di partenza, espressa in metri;",
        "- coordinata Est del punto nel sistema di partenza, espressa in metri.", kSeparators,
        kLimitPlaneApplication}},
      {"es_ap_piane_ex", "esempio input Excel", "esempio_applicazione_piana_excel.tsv", true,
       {kHeaderRow, kColumnA,
        "In colonna \"B\" va inserita la coordinata Nord del punto nel sistema di partenza, "
        "espressa in metri.",
        "In colonna \"C\" va inserita la coordinata Est del punto nel sistema di partenza, "
        "espressa in metri.",
        kLimitApplication}},
  };
  return table;
}

// A linear search by name; an unknown name gives nullptr.
const ExampleDefinition* FindExample(const QString& name) {
  for (const ExampleDefinition& definition : exampleTable())
    if (name == QLatin1String(definition.name)) return &definition;
  return nullptr;
}

QString ExampleSampleText(const ExampleDefinition& definition) {
  // The resources must be registered before a ":/" path can be opened.
  InitShellResources();
  QFile file(QStringLiteral(":/examples/") + QLatin1String(definition.sampleFile));
  // An unreadable sample gives an empty text, and the window shows an empty sample.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  // Removing carriage returns lets the rows split on '\n' alone.
  text.remove(QLatin1Char('\r'));
  return text;
}

namespace {

// Column 0 is "A"; only indexes 0 to 25 give letters.
QString ColumnLetter(int column) { return QString(QChar(u'A' + column)); }

// A grid that looks like a worksheet: lettered columns, numbered rows, the
// sample's first line in row 1 (the header the program skips).
QTableWidget* MakeWorkbookView(const QString& sample, QWidget* parent) {
  // Blank lines are skipped, so they take no row in the grid.
  QStringList rows = sample.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  int columns = 0;
  // The widest row, counted in tab-separated cells, sets the number of columns.
  for (const QString& row : rows) columns = std::max(columns, int(row.split(QLatin1Char('\t')).size()));
  // Three spare rows and one spare column of empty cells make the grid look like a worksheet.
  auto* grid = new QTableWidget(int(rows.size()) + 3, columns + 1, parent);
  grid->setObjectName(QStringLiteral("GridSample"));
  QStringList letters;
  for (int c = 0; c < columns + 1; ++c) letters << ColumnLetter(c);
  grid->setHorizontalHeaderLabels(letters);
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = rows[r].split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Only enabled: the cells cannot be selected or edited.
      item->setFlags(Qt::ItemIsEnabled);
      // Numbers stand to the right of their cells, texts to the left.
      bool number = false;
      cells[c].toDouble(&number);
      // The header row always stands left, even where a header is numeric.
      item->setTextAlignment((number && r > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      if (r == 0) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      grid->setItem(r, c, item);
    }
  }
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->resizeColumnsToContents();
  grid->verticalHeader()->setDefaultSectionSize(20);
  // The whole sample in view, every column the texts explain and every row,
  // without scrolling.
  int width = grid->verticalHeader()->sizeHint().width() + 2 * grid->frameWidth();
  for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c);
  int height = grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth();
  for (int r = 0; r < grid->rowCount(); ++r) height += grid->rowHeight(r);
  grid->setMinimumSize(std::max(width, 560), std::max(height, 220));
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return grid;
}

QPlainTextEdit* MakeTextView(const QString& sample, QWidget* parent) {
  auto* view = new QPlainTextEdit(parent);
  view->setObjectName(QStringLiteral("TextSample"));
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(sample);
  const QFontMetrics metrics(view->font());
  // Wide enough for 92 digits plus padding and tall enough for 11 lines.
  view->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * 92 + 24,
                       metrics.lineSpacing() * 11 + 16);
  return view;
}

}  // namespace

ExampleWindow::ExampleWindow(const ExampleDefinition& definition, QWidget* parent)
    : QWidget(parent, DialogLikeWindowFlags()), definition_(definition) {
  setObjectName(QLatin1String(definition.name));
  setWindowTitle(QString::fromUtf8(definition.caption));

  auto* layout = new QVBoxLayout(this);
  const QString sample = ExampleSampleText(definition);
  // The sample takes whatever room a resize gives; the texts and the button
  // keep their size under it.
  if (definition.workbook) {
    grid_ = MakeWorkbookView(sample, this);
    layout->addWidget(grid_, 1);
  } else {
    text_ = MakeTextView(sample, this);
    layout->addWidget(text_, 1);
  }

  int index = 0;
  for (const char* text : definition.texts) {
    QLabel* label = MakeLabel(QString::fromUtf8(text), ArialFont(10, false), kExplanationRed, this);
    // Labels are named LabelText1, LabelText2 and on, in the order of the texts.
    label->setObjectName(QStringLiteral("LabelText%1").arg(++index));
    label->setWordWrap(true);
    layout->addWidget(label);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("Command1"));
  ok->setFont(ArialFont(12, true));
  ok->setDefault(true);
  // OK only closes the window.
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addStretch(1);
  layout->addLayout(row);
}

QStringList ExampleWindow::explanatoryTexts() const {
  QStringList texts;
  for (const char* text : definition_.texts) texts << QString::fromUtf8(text);
  return texts;
}

void ExampleWindow::setVisible(bool visible) {
  // Sizes and centres on the first show only, so later shows keep the size and place the user
  // left.
  if (visible && !centred_) {
    centred_ = true;
    // Sized once, with its fonts and style in place: the whole sample, and
    // the texts at the height their lines take at that width.
    ensurePolished();
    const QSize least = minimumSizeHint();
    const int width = std::max(680, least.width());
    // At least 680 wide, and tall enough for the labels wrapped at that width; totalHeightForWidth
    // gives the height their lines take.
    resize(width, std::max(layout()->totalHeightForWidth(width), least.height()));
    CentreOnScreen(this);
  }
  // The base class shows or hides after the sizing, so the window appears already placed.
  QWidget::setVisible(visible);
}

}  // namespace prisk
