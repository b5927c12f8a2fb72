/*
 * The Prisk3k tool window builds the two system frames, the options and the keyboard frame, plus a
 * grid zone panel. It keeps selection_ in step with the lists and, on "Esegui", converts either
 * one typed point or a whole data file. Each list handler first stores the chosen value in
 * selection_. It then swaps projection lists, refreshes captions through the pure rules of
 * selection.hpp and clears results that no longer match. Grid files or folders picked in the zone
 * panel load into grids_, which GridUsable accepts only together with a picked file. Hidden
 * widgets keep their places, so the window's layout does not move with a choice.
 */
#include "gridconv/ui/Prisk3k.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gisruns/gis_module.hpp"
#include "gridconv/batch.hpp"
#include "gridconv/grid_export.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/ui/coordinate_entry.hpp"
#include "gridconv/ui/zone_panel.hpp"
#include "shell/data_folder.hpp"
#include "shell/paths.hpp"
#include "shell/ui/window_style.hpp"

namespace prisk {

namespace {

// Fixed settings handed to the ToolWindow base before any Prisk3k widget exists. The constructor
// adds its own widgets afterwards.
ToolWindowSetup Setup() {
  return {
      .objectName = QStringLiteral("Prisk3k"),
      .caption = QStringLiteral("Prisk3k"),
      .heading = {QStringLiteral("Conversione"), QStringLiteral("Sistemi")},
      .pathLimit = 55,
      .asciiExample = QStringLiteral("es_prisk_as"),
      .excelExample = QStringLiteral("es_prisk_ex"),
      .prepareOutputs = false,
      .endsProgram = true,
      .commaBecomesPoint = true,
      .gisKind = true,
  };
}

// The selection rules return UTF-8 texts, and fromStdString reads UTF-8.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Each item's value goes into the item data. The handlers read itemData and never rely on the row,
// because a row and its value can differ: the ED50 input list starts at value 1.
QComboBox* MakeList(const QString& name, const std::vector<ListItem>& items, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (const ListItem& item : items) list->addItem(Utf8(item.text), item.value);
  list->setCurrentIndex(0);
  return list;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// Result boxes are read-only and take no focus. Only RunKeyboard fills them, and ClearOutputBoxes
// empties them.
QLineEdit* MakeOutputBox(const QString& name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignCenter);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace

QString Prisk3k::ShippedGridFolder() { return ShippedGridFolder(QCoreApplication::applicationDirPath()); }

// If no data folder is found, or it has no grids subfolder, the browser opens on the home folder.
QString Prisk3k::ShippedGridFolder(const QString& programFolder) {
  const std::string data = FindDataFolder(programFolder.toStdString());
  const QDir grids(QString::fromStdString(data) + QStringLiteral("/grids"));
  if (!data.empty() && grids.exists()) return grids.absolutePath();
  // An installation without its data: the user's own files, without a word.
  return QDir::homePath();
}

// Order matters: file buttons, zone panel and layout come first, then the frames and connections,
// then the start state. finishSetup follows once every widget exists, and browsing comes last.
Prisk3k::Prisk3k(QWidget* parent) : ToolWindow(Setup(), parent) {
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"),
                         QStringLiteral("Text10"), FileRole::InputData, "DI INPUT"});
  results_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File dei risultati"),
                            QStringLiteral("Text11"), FileRole::Output, "DI OUTPUT"});
  filesFrame()->setTitle(QStringLiteral("Scelta dei file "));

  // The panel gets the sink through a callback, so each message goes to whatever sink() returns at
  // that moment.
  zonePanel_ = new ZonePanel([this]() -> MessageSink& { return sink(); }, this);
  connect(zonePanel_, &ZonePanel::filePickedIn, this, &Prisk3k::OnGridFilePicked);
  connect(zonePanel_, &ZonePanel::folderPickedIn, this, &Prisk3k::OnGridFolderPicked);

  // Systems, options and the keyboard or file frame on the left; the grid
  // browser and the zone beside them. Laid out once for the largest state:
  // the zone panel, the projection lists, the height and zone boxes keep
  // their places while hidden, and the file frame shares the keyboard
  // frame's place.
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  top->addLayout(left);
  auto* right = new QVBoxLayout;
  right->addWidget(zonePanel_, 1);
  RetainPlaceWhenHidden(zonePanel_);
  exportGrids_ = new QPushButton(QString::fromUtf8("Esporta griglie\xE2\x80\xA6"), this);
  exportGrids_->setObjectName(QStringLiteral("CommandEsporta"));
  exportGrids_->setEnabled(false);
  right->addWidget(exportGrids_, 0, Qt::AlignRight);
  top->addLayout(right, 1);
  bodyLayout()->insertLayout(0, top);
  connect(exportGrids_, &QPushButton::clicked, this, &Prisk3k::ExportGridsForProj);

  // This must run before the Frame1/Frame2 lookups below and before the connections that use
  // inSystem_, outSystem_ and the projection lists.
  BuildSystemFrames();
  auto* systems = new QHBoxLayout;
  systems->addWidget(findChild<QGroupBox*>(QStringLiteral("Frame1")));
  systems->addWidget(findChild<QGroupBox*>(QStringLiteral("Frame2")));
  left->addLayout(systems);

  auto* options = new QHBoxLayout;
  heights_ = new QCheckBox(QStringLiteral("Trasforma le quote"), this);
  heights_->setObjectName(QStringLiteral("Check1"));
  options->addWidget(heights_);
  auto* mode = new QGroupBox(QStringLiteral("Input/Output"), this);
  mode->setObjectName(QStringLiteral("Frame3"));
  auto* modeLayout = new QHBoxLayout(mode);
  keyboard_ = new QRadioButton(QStringLiteral("Da tastiera"), mode);
  keyboard_->setObjectName(QStringLiteral("Option1(0)"));
  file_ = new QRadioButton(QStringLiteral("Da file"), mode);
  file_->setObjectName(QStringLiteral("Option1(1)"));
  modeLayout->addWidget(keyboard_);
  modeLayout->addWidget(file_);
  options->addWidget(mode);
  left->addLayout(options);

  BuildKeyboardFrame();
  // The file frame takes the keyboard frame's place in file mode: one cell
  // for both, as large as the larger.
  auto* modeCell = new QGridLayout;
  modeCell->setContentsMargins(0, 0, 0, 0);
  modeCell->addWidget(keyboardFrame_, 0, 0, Qt::AlignTop);
  // The files frame is taken out of the body layout so that it can share cell 0,0 with the
  // keyboard frame.
  bodyLayout()->removeWidget(filesFrame());
  modeCell->addWidget(filesFrame(), 0, 0, Qt::AlignTop);
  for (QWidget* frame : {static_cast<QWidget*>(keyboardFrame_), static_cast<QWidget*>(filesFrame())})
    RetainPlaceWhenHidden(frame);
  left->addLayout(modeCell);
  left->addStretch(1);

  // activated fires only on a user's choice, not on setCurrentIndex, so the start-up selection
  // below runs none of these handlers.
  connect(inSystem_, &QComboBox::activated, this, &Prisk3k::OnInputSystemChosen);
  connect(inKind_, &QComboBox::activated, this, &Prisk3k::OnInputKindChosen);
  connect(outSystem_, &QComboBox::activated, this, &Prisk3k::OnOutputSystemChosen);
  connect(outKind_, &QComboBox::activated, this, &Prisk3k::OnOutputKindChosen);
  // Each list is captured by pointer, so the handler reads the item data of the list that fired.
  for (QComboBox* list : inProjection_)
    connect(list, &QComboBox::activated, this, [this, list](int i) { OnInputProjectionChosen(list, i); });
  for (QComboBox* list : outProjection_)
    connect(list, &QComboBox::activated, this, [this, list](int i) { OnOutputProjectionChosen(list, i); });
  connect(heights_, &QCheckBox::toggled, this, &Prisk3k::OnHeightsToggled);
  // Checking one radio button toggles both. Reacting only to the one turned on runs OnModeChosen
  // once per switch.
  connect(keyboard_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OnModeChosen(true);
  });
  connect(file_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OnModeChosen(false);
  });
  connect(runButton(), &QPushButton::clicked, this, &Prisk3k::Run);

  // Window start: ETRF89 geographic in, ROMA40 geographic out, keyboard mode.
  selection_ = ConversionSelection{};
  // Lists are set by value through findData. The start state is geographic on both sides, so no
  // projection list is shown and inputZone keeps its default of 1.
  inSystem_->setCurrentIndex(inSystem_->findData(selection_.inputSystem));
  inKind_->setCurrentIndex(inKind_->findData(selection_.inputKind));
  outSystem_->setCurrentIndex(outSystem_->findData(selection_.outputSystem));
  outKind_->setCurrentIndex(outKind_->findData(selection_.outputKind));
  // KindChanged gives the two-blank form of the ETRF89 start caption.
  inCaption_->setText(Utf8(InputCaption(selection_.inputSystem, selection_.inputKind, selection_.inputZone,
                                        CaptionTrigger::KindChanged)));
  outCaption_->setText(
      Utf8(OutputCaption(selection_.outputSystem, selection_.outputKind, selection_.outputZone)));
  const HeightCaption inHeight = InputHeightCaption(selection_.inputSystem);
  inHeightCaption_->setText(Utf8(inHeight.frame));
  inHeightSymbol_->setText(Utf8(inHeight.symbol));
  const HeightCaption outHeight = OutputHeightCaption(selection_.outputSystem);
  outHeightCaption_->setText(Utf8(outHeight.frame));
  outHeightSymbol_->setText(Utf8(outHeight.symbol));
  ApplyInputLabels();
  ApplyOutputLabels();
  // These are the same pair rules as ApplyPairRules, minus clearing the check box, which starts
  // unticked anyway.
  const PairRules rules = RulesForPair(selection_.inputSystem, selection_.outputSystem);
  zonePanel_->setVisible(rules.zonePanelVisible);
  heights_->setEnabled(rules.heightsEnabled);
  for (QLabel* caption : {inHeightCaption_, inHeightSymbol_, outHeightCaption_, outHeightSymbol_})
    caption->setEnabled(rules.heightsEnabled);
  // Height boxes start hidden because heights start unticked. The zone box starts hidden because
  // output starts geographic.
  inHeight_->hide();
  outHeight_->hide();
  zoneBox_->hide();
  zoneBoxLabel_->hide();
  // setChecked emits toggled only on a change of state, so OnModeChosen is also called directly to
  // set the frames and the run button.
  keyboard_->setChecked(true);
  OnModeChosen(true);

  finishSetup();

  // A newcomer converts a point at once: the browser opens on the sample grids.
  zonePanel_->BrowseTo(ShippedGridFolder());
}

// The entry boxes outlive this part of the window: QWidget's destructor
// deletes them after this one has run, and may first move the focus out of
// one of them, which stores its text through the formatter. The formatters
// read this window's selection, so they go with it.
Prisk3k::~Prisk3k() {
  for (CoordinateEntry* entry : {inFirst_, inSecond_, inHeight_}) entry->SetFormatter(nullptr);
}

void Prisk3k::BuildSystemFrames() {
  // Object names per family index: 0 Gauss-Boaga, 1 UTM of ED50, 2 ETRF.
  const char* const inNames[3] = {"Combo3", "Combo4", "Combo5"};
  const char* const outNames[3] = {"Combo8", "Combo9", "Combo10"};
  // One representative system per projection family: ROMA40, ED50, ETRF89.
  const int familySystem[3] = {0, 1, 2};

  auto* in = new QGroupBox(QStringLiteral("Dal Sistema"), this);
  in->setObjectName(QStringLiteral("Frame1"));
  auto* inLayout = new QVBoxLayout(in);
  inSystem_ = MakeList(QStringLiteral("Combo1"), SystemItems(), in);
  inKind_ = MakeList(QStringLiteral("Combo2"), KindItems(), in);
  inLayout->addWidget(inSystem_);
  inLayout->addWidget(MakeLabel(QStringLiteral("Label1"), QStringLiteral("Coordinate"), in));
  inLayout->addWidget(inKind_);
  inProjectionTitle_ = MakeLabel(QStringLiteral("Label2"), QStringLiteral("Proiezione"), in);
  inLayout->addWidget(inProjectionTitle_);
  // The three families' lists share one place, kept while none is shown.
  auto* inLists = new QGridLayout;
  // All three lists sit in grid cell 0,0. Only the list of the current family is ever shown.
  for (int f = 0; f < 3; ++f) {
    // ETRF2000 uses the family 2 list built from ETRF89. Both are ETRF systems, so the items are
    // identical.
    inProjection_[f] = MakeList(QString::fromLatin1(inNames[f]), InputProjectionItems(familySystem[f]), in);
    RetainPlaceWhenHidden(inProjection_[f]);
    inProjection_[f]->hide();
    inLists->addWidget(inProjection_[f], 0, 0);
  }
  inLayout->addLayout(inLists);
  RetainPlaceWhenHidden(inProjectionTitle_);
  inProjectionTitle_->hide();

  auto* out = new QGroupBox(QStringLiteral("Al Sistema"), this);
  out->setObjectName(QStringLiteral("Frame2"));
  auto* outLayout = new QVBoxLayout(out);
  outSystem_ = MakeList(QStringLiteral("Combo6"), SystemItems(), out);
  outKind_ = MakeList(QStringLiteral("Combo7"), KindItems(), out);
  outLayout->addWidget(outSystem_);
  outLayout->addWidget(MakeLabel(QStringLiteral("Label3"), QStringLiteral("Coordinate"), out));
  outLayout->addWidget(outKind_);
  outProjectionTitle_ = MakeLabel(QStringLiteral("Label4"), QStringLiteral("Proiezione"), out);
  outLayout->addWidget(outProjectionTitle_);
  // The three families' lists share one place, kept while none is shown.
  auto* outLists = new QGridLayout;
  for (int f = 0; f < 3; ++f) {
    outProjection_[f] = MakeList(QString::fromLatin1(outNames[f]), OutputProjectionItems(familySystem[f]), out);
    RetainPlaceWhenHidden(outProjection_[f]);
    outProjection_[f]->hide();
    outLists->addWidget(outProjection_[f], 0, 0);
  }
  outLayout->addLayout(outLists);
  RetainPlaceWhenHidden(outProjectionTitle_);
  outProjectionTitle_->hide();
}

void Prisk3k::BuildKeyboardFrame() {
  keyboardFrame_ = new QGroupBox(QStringLiteral("Input/Output da tastiera"), this);
  keyboardFrame_->setObjectName(QStringLiteral("Frame4"));
  auto* grid = new QGridLayout(keyboardFrame_);

  QFont bold = font();
  bold.setBold(true);
  inCaption_ = MakeLabel(QStringLiteral("Label5"), QString(), keyboardFrame_);
  inCaption_->setFont(bold);
  inFirstLabel_ = MakeLabel(QStringLiteral("Label6"), QString(), keyboardFrame_);
  inSecondLabel_ = MakeLabel(QStringLiteral("Label7"), QString(), keyboardFrame_);
  inFirst_ = new CoordinateEntry(QStringLiteral("Text1"), QStringLiteral("Text4"), keyboardFrame_);
  inSecond_ = new CoordinateEntry(QStringLiteral("Text2"), QStringLiteral("Text5"), keyboardFrame_);
  inHeight_ = new CoordinateEntry(QStringLiteral("Text3"), QStringLiteral("Text6"), keyboardFrame_);
  inHeight_->SetTip(QString::fromUtf8(kHeightTip));
  inHeightCaption_ = MakeLabel(QStringLiteral("Label8"), QString(), keyboardFrame_);
  inHeightSymbol_ = MakeLabel(QStringLiteral("Label9"), QString(), keyboardFrame_);

  outCaption_ = MakeLabel(QStringLiteral("Label10"), QString(), keyboardFrame_);
  outCaption_->setFont(bold);
  outFirstLabel_ = MakeLabel(QStringLiteral("Label11"), QString(), keyboardFrame_);
  outSecondLabel_ = MakeLabel(QStringLiteral("Label12"), QString(), keyboardFrame_);
  outFirst_ = MakeOutputBox(QStringLiteral("Text7"), keyboardFrame_);
  outSecond_ = MakeOutputBox(QStringLiteral("Text8"), keyboardFrame_);
  outHeight_ = MakeOutputBox(QStringLiteral("Text9"), keyboardFrame_);
  outHeight_->setToolTip(QString::fromUtf8(kHeightTip));
  outHeightCaption_ = MakeLabel(QStringLiteral("Label13"), QString(), keyboardFrame_);
  outHeightSymbol_ = MakeLabel(QStringLiteral("Label14"), QString(), keyboardFrame_);
  zoneBoxLabel_ = MakeLabel(QStringLiteral("Label15"), QStringLiteral("Fuso"), keyboardFrame_);
  zoneBox_ = MakeOutputBox(QStringLiteral("Text13"), keyboardFrame_);
  zoneBox_->setMaximumWidth(70);

  for (QWidget* box : std::initializer_list<QWidget*>{inFirst_, inSecond_, inHeight_, outFirst_, outSecond_,
                                                      outHeight_})
    box->setMinimumWidth(170);

  // Room for every text the choices give these labels, and places kept for
  // the boxes that come and go: the frame does not change with a choice.
  QStringList inCaptions, outCaptions, inHeights, outHeights, symbols, coordinates;
  // Every system, kind, zone 0..4 and trigger is enumerated, so the reserved width covers any
  // caption a handler can set. This includes combinations no list can reach.
  for (int system = 0; system < 4; ++system) {
    for (int kind : {kKindGeographic, kKindPlane}) {
      for (int zone = 0; zone <= 4; ++zone) {
        for (CaptionTrigger trigger :
             {CaptionTrigger::KindChanged, CaptionTrigger::SystemChanged, CaptionTrigger::ZoneChanged})
          inCaptions << Utf8(InputCaption(system, kind, zone, trigger));
        outCaptions << Utf8(OutputCaption(system, kind, zone));
      }
      const CoordinateLabels labels = LabelsForKind(kind);
      coordinates << Utf8(labels.first) << Utf8(labels.second);
    }
    inHeights << Utf8(InputHeightCaption(system).frame);
    outHeights << Utf8(OutputHeightCaption(system).frame);
    symbols << Utf8(InputHeightCaption(system).symbol) << Utf8(OutputHeightCaption(system).symbol);
  }
  ReserveTextRoom(inCaption_, inCaptions);
  ReserveTextRoom(outCaption_, outCaptions);
  ReserveTextRoom(inHeightCaption_, inHeights);
  ReserveTextRoom(outHeightCaption_, outHeights);
  for (QLabel* label : {inFirstLabel_, inSecondLabel_, outFirstLabel_, outSecondLabel_}) ReserveTextRoom(label, coordinates);
  for (QLabel* label : {inHeightSymbol_, outHeightSymbol_}) ReserveTextRoom(label, symbols);
  for (QWidget* shown : std::initializer_list<QWidget*>{inHeight_, outHeight_, zoneBox_, zoneBoxLabel_})
    RetainPlaceWhenHidden(shown);

  // Input on the left, output on the right; heights in their own row.
  grid->addWidget(inCaption_, 0, 0, 1, 2);
  grid->addWidget(inFirstLabel_, 1, 0);
  grid->addWidget(inFirst_, 1, 1);
  grid->addWidget(inSecondLabel_, 2, 0);
  grid->addWidget(inSecond_, 2, 1);
  grid->addWidget(inHeightCaption_, 3, 0, 1, 2);
  grid->addWidget(inHeightSymbol_, 4, 0);
  grid->addWidget(inHeight_, 4, 1);
  grid->addWidget(outCaption_, 0, 2, 1, 2);
  grid->addWidget(outFirstLabel_, 1, 2);
  grid->addWidget(outFirst_, 1, 3);
  grid->addWidget(outSecondLabel_, 2, 2);
  grid->addWidget(outSecond_, 2, 3);
  grid->addWidget(outHeightCaption_, 3, 2, 1, 2);
  grid->addWidget(outHeightSymbol_, 4, 2);
  grid->addWidget(outHeight_, 4, 3);
  grid->addWidget(zoneBoxLabel_, 1, 4, Qt::AlignBottom);
  grid->addWidget(zoneBox_, 2, 4);

  // The formatter reads selection_.inputKind each time it formats, not when it is made, so a later
  // kind change affects how entries are displayed. This is why the destructor removes the
  // formatters.
  const auto format = [this](EntryBox box) {
    return [this, box](const QString& text) {
      return Utf8(EntryDisplayText(box, selection_.inputKind, TypedValue(text.toStdString()),
                                   decimalSeparator()));
    };
  };
  inFirst_->SetFormatter(format(EntryBox::First));
  inSecond_->SetFormatter(format(EntryBox::Second));
  inHeight_->SetFormatter(format(EntryBox::Height));

  // Clicking an input display clears the results, so old outputs never sit beside an input being
  // edited.
  for (CoordinateEntry* entry : {inFirst_, inSecond_, inHeight_})
    connect(entry, &CoordinateEntry::displayClicked, this, &Prisk3k::ClearOutputBoxes);
  connect(inFirst_, &CoordinateEntry::enterPressed, this, [this] { inSecond_->Edit(); });
  // Enter moves on to the height only when heights are ticked; otherwise focus goes to "Esegui".
  connect(inSecond_, &CoordinateEntry::enterPressed, this, [this] {
    if (heights_->isChecked())
      inHeight_->Edit();
    else
      runButton()->setFocus(Qt::OtherFocusReason);
  });
  connect(inHeight_, &CoordinateEntry::enterPressed, this,
          [this] { runButton()->setFocus(Qt::OtherFocusReason); });
}

bool Prisk3k::keyboardMode() const { return keyboard_->isChecked(); }

// A loaded mosaic counts only while the zone panel reports a picked file. NothingToDo, both run
// paths and inputsWithoutButton go through this test.
bool Prisk3k::GridUsable() const { return zonePanel_->filePicked() && grids_.loaded(); }

// ---------------------------------------------------------------------------
// Choices

void Prisk3k::ShowInputProjectionList() {
  // The family list is reset to its first item, and the zone comes from that item's data: ROMA40
  // gives 0, ED50 or ETRF gives 1.
  QComboBox* list = inProjection_[ProjectionFamily(selection_.inputSystem)];
  list->setCurrentIndex(0);
  list->show();
  inProjectionTitle_->show();
  selection_.inputZone = list->itemData(0).toInt();
}

void Prisk3k::ShowOutputProjectionList() {
  QComboBox* list = outProjection_[ProjectionFamily(selection_.outputSystem)];
  list->setCurrentIndex(0);
  list->show();
  outProjectionTitle_->show();
  selection_.outputZone = list->itemData(0).toInt();
}

// ApplyPairRules runs after the captions, and may hide the zone panel that was just shown when
// both systems are now equal.
void Prisk3k::OnInputSystemChosen(int index) {
  selection_.inputSystem = inSystem_->itemData(index).toInt();
  zonePanel_->show();
  ClearOutputBoxes();
  for (QComboBox* list : inProjection_) list->hide();
  inProjectionTitle_->hide();
  // For geographic input the lists stay hidden, and inputZone keeps its previous value.
  if (selection_.inputKind == kKindPlane) ShowInputProjectionList();
  inCaption_->setText(Utf8(InputCaption(selection_.inputSystem, selection_.inputKind, selection_.inputZone,
                                        CaptionTrigger::SystemChanged)));
  const HeightCaption caption = InputHeightCaption(selection_.inputSystem);
  inHeightCaption_->setText(Utf8(caption.frame));
  inHeightSymbol_->setText(Utf8(caption.symbol));
  ApplyPairRules(true);
  // The limits depend on the input system and kind, so output handlers skip this step.
  RefreshZoneLimits();
}

void Prisk3k::OnInputKindChosen(int index) {
  selection_.inputKind = inKind_->itemData(index).toInt();
  // Typed values belong to the old kind, so the input boxes are cleared as well as the results.
  ClearInputBoxes();
  ClearOutputBoxes();
  for (QComboBox* list : inProjection_) list->hide();
  inProjectionTitle_->hide();
  if (selection_.inputKind == kKindPlane) ShowInputProjectionList();
  ApplyInputLabels();
  inCaption_->setText(Utf8(InputCaption(selection_.inputSystem, selection_.inputKind, selection_.inputZone,
                                        CaptionTrigger::KindChanged)));
  RefreshZoneLimits();
}

void Prisk3k::OnInputProjectionChosen(QComboBox* list, int index) {
  selection_.inputZone = list->itemData(index).toInt();
  // Only ETRF captions depend on the zone (Fuso Italia or UTM). ROMA40 and ED50 captions are the
  // same for every zone.
  if (selection_.inputSystem >= 2)
    inCaption_->setText(Utf8(InputCaption(selection_.inputSystem, selection_.inputKind, selection_.inputZone,
                                          CaptionTrigger::ZoneChanged)));
}

void Prisk3k::OnOutputSystemChosen(int index) {
  selection_.outputSystem = outSystem_->itemData(index).toInt();
  zonePanel_->show();
  ClearOutputBoxes();
  for (QComboBox* list : outProjection_) list->hide();
  outProjectionTitle_->hide();
  if (selection_.outputKind == kKindPlane) ShowOutputProjectionList();
  outCaption_->setText(
      Utf8(OutputCaption(selection_.outputSystem, selection_.outputKind, selection_.outputZone)));
  const HeightCaption caption = OutputHeightCaption(selection_.outputSystem);
  outHeightCaption_->setText(Utf8(caption.frame));
  outHeightSymbol_->setText(Utf8(caption.symbol));
  // This also clears the check box when the new pair disables heights.
  ApplyPairRules(false);
  // The zone box depends on output kind and zone, both possibly reset by ShowOutputProjectionList.
  UpdateZoneBox();
}

void Prisk3k::OnOutputKindChosen(int index) {
  selection_.outputKind = outKind_->itemData(index).toInt();
  ClearOutputBoxes();
  for (QComboBox* list : outProjection_) list->hide();
  outProjectionTitle_->hide();
  if (selection_.outputKind == kKindPlane) ShowOutputProjectionList();
  ApplyOutputLabels();
  outCaption_->setText(
      Utf8(OutputCaption(selection_.outputSystem, selection_.outputKind, selection_.outputZone)));
  UpdateZoneBox();
}

void Prisk3k::OnOutputProjectionChosen(QComboBox* list, int index) {
  ClearOutputBoxes();
  selection_.outputZone = list->itemData(index).toInt();
  UpdateZoneBox();
  if (selection_.outputSystem >= 2)
    outCaption_->setText(
        Utf8(OutputCaption(selection_.outputSystem, selection_.outputKind, selection_.outputZone)));
}

// This runs after a system change and needs selection_ to already hold the new system.
void Prisk3k::ApplyPairRules(bool changedIsInput) {
  const PairRules rules = RulesForPair(selection_.inputSystem, selection_.outputSystem);
  zonePanel_->setVisible(rules.zonePanelVisible);
  heights_->setEnabled(rules.heightsEnabled);
  // The blocker keeps setChecked from running OnHeightsToggled, which would set visibility by the
  // check alone. convertHeights is cleared by hand, and visibility follows
  // HeightDisplayBoxesVisible below.
  if (!rules.heightsEnabled) {
    const QSignalBlocker block(heights_);
    heights_->setChecked(false);
    selection_.convertHeights = false;
  }
  for (QLabel* caption : {inHeightCaption_, inHeightSymbol_, outHeightCaption_, outHeightSymbol_})
    caption->setEnabled(rules.heightsEnabled);
  const int changed = changedIsInput ? selection_.inputSystem : selection_.outputSystem;
  const int other = changedIsInput ? selection_.outputSystem : selection_.inputSystem;
  // Example: input ROMA40 chosen with output ETRF2000 and the box unticked. Heights are enabled,
  // and the boxes are visible all the same.
  const bool visible = HeightDisplayBoxesVisible(changedIsInput, changed, other, selection_.convertHeights);
  inHeight_->setVisible(visible);
  outHeight_->setVisible(visible);
}

// After a system change, ticking or clearing sets both height boxes by the check alone.
void Prisk3k::OnHeightsToggled(bool checked) {
  selection_.convertHeights = checked;
  inHeight_->setVisible(checked);
  outHeight_->setVisible(checked);
}

void Prisk3k::OnModeChosen(bool keyboard) {
  keyboardFrame_->setVisible(keyboard);
  filesFrame()->setVisible(!keyboard);
  // File mode: "Esegui" waits for a results file.
  runButton()->setEnabled(keyboard);
}

void Prisk3k::ApplyInputLabels() {
  const CoordinateLabels labels = LabelsForKind(selection_.inputKind);
  inFirstLabel_->setText(Utf8(labels.first));
  inSecondLabel_->setText(Utf8(labels.second));
  inFirst_->SetTip(Utf8(labels.tipFirst));
  inSecond_->SetTip(Utf8(labels.tipSecond));
}

void Prisk3k::ApplyOutputLabels() {
  const CoordinateLabels labels = LabelsForKind(selection_.outputKind);
  outFirstLabel_->setText(Utf8(labels.first));
  outSecondLabel_->setText(Utf8(labels.second));
}

void Prisk3k::UpdateZoneBox() {
  const bool visible = OutputZoneBoxVisible(selection_);
  zoneBox_->setVisible(visible);
  zoneBoxLabel_->setVisible(visible);
}

void Prisk3k::RefreshZoneLimits() {
  // Without a loaded grid the panel's limits are left as they are.
  if (!grids_.loaded()) return;
  zonePanel_->ShowLimits(
      DescribeMosaicPanel(grids_, selection_.inputSystem, selection_.inputKind, decimalSeparator()));
}

void Prisk3k::ClearOutputBoxes() {
  for (QLineEdit* box : {outFirst_, outSecond_, outHeight_, zoneBox_}) box->clear();
}

void Prisk3k::ClearInputBoxes() {
  for (CoordinateEntry* entry : {inFirst_, inSecond_, inHeight_}) entry->Clear();
}

// ---------------------------------------------------------------------------
// Grid portion

void Prisk3k::OnGridFilePicked(const QString& directory, const QString& name) {
  // The panel and export button are reset before loading, so a failed load leaves both empty or
  // disabled.
  zonePanel_->ClearZone();
  exportGrids_->setEnabled(false);
  // A failed load leaves no grid: no conversion between different systems
  // until a good file is loaded.
  grids_ = GridMosaic();
  const std::string path = PathInFolder(directory.toStdString(), name.toStdString());
  GridPortion grid;
  // On failure grids_ stays empty, and the method returns without showing anything.
  if (!LoadGridPortionFile(path, grid, sink())) return;
  // The path is kept with the portion; inputsWithoutButton lists it later.
  grids_ = GridMosaic::Single(std::move(grid), path);
  ShowLoadedGrids();
}

void Prisk3k::OpenGridFile(const QString& path) {
  const QFileInfo file(path);
  const QString directory = file.absolutePath();
  zonePanel_->BrowseTo(directory);
  // When PickFile returns true the method stops here; otherwise the file is loaded directly.
  if (zonePanel_->PickFile(file.fileName())) return;
  OnGridFilePicked(directory, file.fileName());
}

void Prisk3k::OnGridFolderPicked(const QString& directory) {
  zonePanel_->ClearZone();
  exportGrids_->setEnabled(false);
  // The whole folder becomes one mosaic. If nothing loads, the panel stays cleared and export
  // stays disabled.
  grids_ = LoadGridMosaic({directory.toStdString()}, sink());
  if (grids_.loaded()) ShowLoadedGrids();
}

void Prisk3k::ShowLoadedGrids() {
  zonePanel_->ShowZone(
      DescribeMosaicPanel(grids_, selection_.inputSystem, selection_.inputKind, decimalSeparator()));
  exportGrids_->setEnabled(true);
}

void Prisk3k::ExportGridsForProj() {
  // The portions in use, in the order the conversion chooses among them.
  const std::vector<PortionToExport> portions = PortionsToExport(grids_);
  if (portions.empty()) {
    ExportGrids(portions, std::string(), sink());  // the warning of no grid, nothing asked
    return;
  }
  const std::string folder =
      askFolder(QStringLiteral("Cartella delle griglie per PROJ"), exportGrids_->objectName());
  // An empty folder name, such as from a cancelled dialog, exports nothing.
  if (folder.empty()) return;
  ExportGrids(portions, folder, sink());
}

// ---------------------------------------------------------------------------
// Files

void Prisk3k::fileChosen(FileSlot& slot) {
  // Choosing the results file re-enables "Esegui", which file mode and completed runs disable.
  if (&slot == results_) runButton()->setEnabled(true);
}

std::vector<FileSlot> Prisk3k::inputsWithoutButton() const {
  // Grid files appear as parameter inputs only while GridUsable holds, one slot per mosaic
  // portion.
  if (!GridUsable()) return {};
  std::vector<FileSlot> grids;
  for (const MosaicPortion& portion : grids_.portions()) {
    FileSlot grid;
    grid.role = FileRole::InputParameters;
    grid.messageName = "DELLA GRIGLIA";
    grid.path = portion.path;
    grids.push_back(std::move(grid));
  }
  return grids;
}

// ---------------------------------------------------------------------------
// "Esegui"

void Prisk3k::Run() {
  // The nothing-to-do rule is checked before either mode runs.
  if (const std::optional<Message> stop = NothingToDo(selection_, GridUsable())) {
    sink().Show(*stop);
    return;
  }
  if (keyboardMode())
    RunKeyboard();
  else
    RunFile();
}

void Prisk3k::RunKeyboard() {
  // What leaving each entry box would have stored.
  for (CoordinateEntry* entry : {inFirst_, inSecond_, inHeight_}) entry->Commit();
  // Old results are cleared first, so a refused point leaves the result boxes empty.
  ClearOutputBoxes();

  KeyboardEntry entry;
  entry.first = inFirst_->text().toStdString();
  entry.second = inSecond_->text().toStdString();
  entry.height = inHeight_->text().toStdString();
  // Without a usable grid an empty mosaic is passed. NothingToDo has already ensured that this
  // happens only for equal systems.
  const GridMosaic none;
  const KeyboardResult result =
      ConvertKeyboardPoint(selection_, GridUsable() ? grids_ : none, entry, decimalSeparator());

  // Results are written only for a converted point, but the messages are shown either way.
  if (result.converted) {
    outFirst_->setText(Utf8(result.first));
    outSecond_->setText(Utf8(result.second));
    outHeight_->setText(Utf8(result.height));
    zoneBox_->setText(Utf8(result.zone));
  }
  for (const Message& message : result.messages) sink().Show(message);
  // Focus returns to the box the conversion named, ready for the user to correct it.
  switch (result.focus) {
    case EntryBox::First: inFirst_->Edit(); break;
    case EntryBox::Second: inSecond_->Edit(); break;
    case EntryBox::Height:
      inHeight_->show();  // a refused height is shown even when heights are not converted
      inHeight_->Edit();
      break;
    case EntryBox::None: break;
  }
}

void Prisk3k::RunFile() {
  BatchRequest request;
  request.selection = selection_;
  const GridMosaic none;
  // none lives until the end of the function, so the pointer stays valid for the whole run.
  request.mosaic = GridUsable() ? &grids_ : &none;
  request.dataPath = data_->path;
  request.resultsPath = results_->path;
  request.kind = fileKind();
  request.decimalSeparator = decimalSeparator();
  request.capacity = kConversionCapacity;

  // A file without any valid point also runs to the end of the procedure:
  // like a written results file, it leaves "Esegui" waiting for a new one.
  struct NoPointWatch : MessageSink {
    MessageSink* next = nullptr;
    bool noPoint = false;
    void Show(const Message& m) override {
      // Only this exact two-line message counts as a file with no valid point.
      if (m.lines == std::vector<std::string>{"IL FILE DATI NON CONTIENE", "NESSUN PUNTO VALIDO"}) noPoint = true;
      next->Show(m);
    }
  } watch;
  watch.next = &sink();

  bool completed = false;
  {
    const WaitCursor wait;
    bool shown = false;
    // The first call sizes the bar. If total is 0, done is used instead. Example: total 250 gives
    // a bar from 1 to 250.
    const auto progress = [this, &shown](long done, long total) {
      if (!shown) {
        beginProgress(static_cast<int>(total > 0 ? total : done));
        // The bar counts the points written, from the first (1) to the last (n).
        progressBar()->setMinimum(1);
        shown = true;
      }
      setProgress(static_cast<int>(done));
    };
    // GIS data streams through whatever its size: no capacity.
    if (fileKind() == FileKind::Gis) {
      const GisRunsTable* runs = GisRuns(watch);
      // Without a GIS runs table the run counts as not completed.
      completed = runs != nullptr && runs->convert(request, GisOptions{}, watch, progress).completed;
    } else {
      completed = RunBatch(request, watch, progress).completed;
    }
    // The bar ends inside the block, before the wait cursor is restored.
    endProgress();
  }
  // A results file has been written: "Esegui" waits for a new one.
  if (completed || watch.noPoint) runButton()->setEnabled(false);
}

}  // namespace prisk
