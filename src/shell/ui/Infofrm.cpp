/*
 * Builds the about window as one vertical layout: a heading row with emblem and program icon, the
 * title with version and date stacked beside it, one label per entry of Items(), contact lines,
 * and a credit line with the OK button. OK calls close(), the same path the close box takes, so
 * both reach closeEvent, which accepts and emits closed(). Because WA_DeleteOnClose is set, Qt
 * deletes the window after that accepted close. showEvent centres the window on the screen only
 * the first time it is shown.
 */
#include "shell/ui/Infofrm.hpp"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/pictures.hpp"
#include "shell/version.hpp"
#include "shell/ui/window_style.hpp"

namespace prisk {

// The constructor turns each entry into a label named LabelItem1, LabelItem2 and so on in this
// order, so reordering or inserting entries renames the labels after it.
QStringList Infofrm::Items() {
  return {
      QStringLiteral("- la trasformazione diretta di coordinate, sia geografiche che piane,  fra i "
                     "sistemi di            riferimento ROMA40, ED50, ETRS89 e ETRS2000 (con "
                     "l'ausilio delle griglie);  "),
      QStringLiteral("- la trasformazione diretta fra quote ellissoidiche e quote geoidiche;  "),
      QStringLiteral("- il calcolo delle relazioni intercorrenti fra differenti sistemi di "
                     "riferimento geodetici      (parametri spaziali);  "),
      QStringLiteral("- l'applicazione dei parametri spaziali suddetti;  "),
      QStringLiteral("- il calcolo delle relazioni intercorrenti fra differenti sistemi di "
                     "riferimento piani     (parametri piani);  "),
      QStringLiteral("- l'applicazione dei parametri piani suddetti;  "),
      QStringLiteral("- l'adattamento locale del modello di geoide. "),
  };
}

Infofrm::Infofrm(QWidget* parent) : QWidget(parent, DialogLikeWindowFlags()) {
  setObjectName(QStringLiteral("Infofrm"));
  setWindowTitle(QStringLiteral("Informazioni su Prisk3"));
  // Qt deletes the window once a close is accepted, so holders should keep it in a guarded pointer
  // or drop it on closed().
  setAttribute(Qt::WA_DeleteOnClose);
  resize(655, 540);

  auto* layout = new QVBoxLayout(this);

  // Heading: emblem, organisation, program icon.
  auto* top = new QHBoxLayout;
  auto* emblem = new QLabel(this);
  emblem->setObjectName(QStringLiteral("ImageEmblem"));
  emblem->setPixmap(EmblemPicture(64));
  top->addWidget(emblem);
  auto* org = new QVBoxLayout;
  QLabel* orgName = MakeLabel(QStringLiteral("Gruppo di lavoro Prisk3k"), ArialFont(12, true),
                              kHeadingBlue, this);
  QLabel* orgDept = MakeLabel(QStringLiteral("Strumenti di calcolo per la geodesia e la topografia"),
                              ArialFont(9.75, false), kHeadingBlue, this);
  orgName->setAlignment(Qt::AlignCenter);
  orgDept->setAlignment(Qt::AlignCenter);
  org->addWidget(orgName);
  org->addWidget(orgDept);
  // Stretch factor 1 gives the centred organisation column all the spare width, which pushes the
  // emblem and the icon to the two edges.
  top->addLayout(org, 1);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("ImageIcon"));
  icon->setPixmap(ProgramIconPicture(48));
  top->addWidget(icon);
  layout->addLayout(top);

  // Title with version and date beside it.
  auto* titleRow = new QHBoxLayout;
  // Equal stretches before the title and after the version column keep the pair centred as a
  // block.
  titleRow->addStretch(1);
  QLabel* title = MakeLabel(QStringLiteral("Prisk3k"), ArialFont(27.75, true), kHeadingBlue, this);
  title->setObjectName(QStringLiteral("LabelTitle"));
  titleRow->addWidget(title);
  auto* versionColumn = new QVBoxLayout;
  QLabel* version = MakeLabel(QStringLiteral("versione  ") + QLatin1String(kProgramVersion), ArialFont(9.75, true), kHeadingBlue, this);
  version->setObjectName(QStringLiteral("LabelVersion"));
  QLabel* date = MakeLabel(QStringLiteral("luglio 2009"), ArialFont(9.75, true), kHeadingBlue, this);
  date->setObjectName(QStringLiteral("LabelDate"));
  // The stretch above pushes version and date to the foot of their column, level with the lower
  // part of the larger title.
  versionColumn->addStretch(1);
  versionColumn->addWidget(version);
  versionColumn->addWidget(date);
  titleRow->addLayout(versionColumn);
  titleRow->addStretch(1);
  layout->addLayout(titleRow);

  QLabel* intro = MakeLabel(QStringLiteral("Prisk3k consente:"), ArialFont(12, true), kHeadingBlue, this);
  intro->setObjectName(QStringLiteral("LabelConsente"));
  layout->addWidget(intro);
  int index = 0;
  for (const QString& item : Items()) {
    QLabel* label = MakeLabel(item, ArialFont(12, false), kHeadingBlue, this);
    // The pre-increment numbers from 1: the first item becomes "LabelItem1", the seventh
    // "LabelItem7".
    label->setObjectName(QStringLiteral("LabelItem%1").arg(++index));
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  // This stretch takes any extra height, keeping the contact lines and the button row at the
  // bottom of the window.
  layout->addStretch(1);

  QLabel* contactsHead = MakeLabel(QStringLiteral("Per informazioni rivolgersi a: "),
                                   ArialFont(9.75, true), 0x000000, this);
  contactsHead->setObjectName(QStringLiteral("LabelContacts"));
  layout->addWidget(contactsHead);
  layout->addWidget(MakeLabel(QStringLiteral("Gruppo di lavoro Prisk3k - Via del Meridiano 1 - 00000 Località (XX)"),
                              ArialFont(9, false), 0x000000, this));
  layout->addWidget(MakeLabel(QStringLiteral("Tel. 000 0000000 - Fax 000 0000001"),
                              ArialFont(9, false), 0x000000, this));

  auto* bottom = new QHBoxLayout;
  QLabel* credit = MakeLabel(QStringLiteral("Realizzazione: gruppo di sviluppo Prisk3k"),
                             ArialFont(7, false), 0x404040, this);
  credit->setObjectName(QStringLiteral("LabelCredit"));
  bottom->addWidget(credit, 0, Qt::AlignLeft | Qt::AlignBottom);
  bottom->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("Command1"));
  ok->setFont(ArialFont(12, true));
  ok->setDefault(true);
  ok->setMinimumSize(90, 32);
  // Routing OK through close() rather than hide() makes it emit closed() and free the window
  // exactly as the close box does.
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  bottom->addWidget(ok);
  layout->addLayout(bottom);
}

void Infofrm::closeEvent(QCloseEvent* event) {
  // Every close is accepted. closed() is emitted here, before Qt deletes the window, so receivers
  // may still use the pointer while handling it.
  event->accept();
  emit closed();
}

void Infofrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag keeps later shows from moving the window back to the centre.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

}  // namespace prisk
