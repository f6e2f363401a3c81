/*
 * A dialog that lists two client settings with their default values. Clicking a row shows that
 * row's description as the list's tooltip. OK and Create Client INI Files only show a message, and
 * OK then closes the dialog as accepted.
 */
#include "frm_default_client_options.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"

namespace {
// The item data role under which each row keeps its description, read back on click.
constexpr int kTag = Qt::UserRole;
}  // namespace

frmDefaultClientOptions::frmDefaultClientOptions(QWidget* parent)
    : QDialog(parent),
      lvSettings(named(new QTreeWidget, "lvSettings")),
      cmdCreateClientINI(named(new QPushButton("Create Client INI Files"), "cmdCreateClientINI")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel"), "cmdCancel")) {
  setObjectName("frmDefaultClientOptions");
  setWindowTitle("frmDefaultClientOptions");
  lvSettings->setRootIsDecorated(false);
  lvSettings->setHeaderLabels({"Setting Name", "Default Setting"});
  lvSettings->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdCreateClientINI);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvSettings, 1);
  layout->addLayout(buttons);
  resize(twips(7200), twips(4200));

  connect(lvSettings, &QTreeWidget::itemClicked, this, [this] { lvSettings_Click(); });
  connect(cmdCreateClientINI, &QPushButton::clicked, this, [this] { cmdCreateClientINI_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Form_Load runs last, once the list exists and its signals are connected.
  Form_Load();
}

void frmDefaultClientOptions::Form_Load() {
  addSettingRow("Install Path", "C:\\Program Files\\Quillmoor\\Orvanta",
                "where the program is installed onto the Clients machine");
  addSettingRow("Security Level", "1", "1=high, 2=med, 3=low");
}

void frmDefaultClientOptions::addSettingRow(const std::string& name, const std::string& value,
                                            const std::string& description) {
  auto* row = new QTreeWidgetItem(lvSettings, {toQString(name), toQString(value)});
  // The description stays out of the visible columns; it is kept in column 0 under kTag.
  row->setData(0, kTag, toQString(description));
}

void frmDefaultClientOptions::lvSettings_Click() {
  // The tooltip belongs to the whole list, not the row. It keeps the last clicked row's
  // description until another row is clicked, and a click with no current item leaves it
  // unchanged.
  if (const QTreeWidgetItem* row = lvSettings->currentItem())
    lvSettings->setToolTip(row->data(0, kTag).toString());
}

void frmDefaultClientOptions::cmdCreateClientINI_Click() {
  platform::MsgBox("Creating default INI files for clients");
}

void frmDefaultClientOptions::cmdOK_Click() {
  platform::MsgBox("Save settings");
  // The dialog closes with an Accepted result after the message, though nothing has been stored.
  accept();
}
