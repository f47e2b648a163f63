/*
 * Builds a modal login form and installs it as a connection's login callback. Each call of that
 * callback copies the login values into the line edits, runs the dialog through the prompts
 * service and, once accepted, copies the edits back. The line edits are the only store in between:
 * the setters and getters go straight to their text.
 */
#include "persistence/window/connect_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/prompts.h"

namespace tirra::db {

namespace {

// The parent owns the returned edit, so the dialog's members are plain pointers that are not
// deleted by hand.
QLineEdit* namedEdit(const QString& name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

ConnectDialog::ConnectDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("MyConnectDialog1");
  setWindowTitle("Connect");
  setModal(true);

  server_ = namedEdit("server", this);
  username_ = namedEdit("username", this);
  password_ = namedEdit("password", this);
  password_->setEchoMode(QLineEdit::Password);
  database_ = namedEdit("database", this);
  port_ = namedEdit("port", this);
  // The validator restricts typing only; text put in by setPort is not filtered.
  port_->setValidator(new QIntValidator(0, 65535, port_));

  auto* form = new QFormLayout;
  form->addRow("Server", server_);
  form->addRow("User Name", username_);
  form->addRow("Password", password_);
  form->addRow("database", database_);
  form->addRow("Port", port_);

  connect_ = new QPushButton("Connect", this);
  connect_->setObjectName("connectButton");
  // Enter in a field then acts as a click on Connect.
  connect_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("cancelButton");
  connect(connect_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(connect_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

void ConnectDialog::setServer(const QString& server) { server_->setText(server); }
void ConnectDialog::setUsername(const QString& user) { username_->setText(user); }
void ConnectDialog::setPassword(const QString& password) { password_->setText(password); }
void ConnectDialog::setDatabase(const QString& database) { database_->setText(database); }
void ConnectDialog::setPort(int port) { port_->setText(QString::number(port)); }

QString ConnectDialog::server() const { return server_->text(); }
QString ConnectDialog::username() const { return username_->text(); }
QString ConnectDialog::password() const { return password_->text(); }
QString ConnectDialog::database() const { return database_->text(); }
int ConnectDialog::port() const { return port_->text().trimmed().toInt(); }

void askThroughConnectDialog(Connection& connection) {
  // The callback shares ownership of the dialog; with no parent widget, nothing else deletes it.
  auto dialog = std::make_shared<ConnectDialog>();
  connection.loginDialog = [dialog](LoginDetails& login) {
    // Filling the fields at each call replaces what a cancelled round left in them.
    dialog->setServer(login.server);
    dialog->setUsername(login.username);
    dialog->setPassword(login.password);
    dialog->setDatabase(login.database);
    dialog->setPort(login.port);
    // On cancel, login keeps the values it came with.
    if (tirra::prompts().execDialog(dialog.get()) != QDialog::Accepted) return false;
    // The order must follow the members of LoginDetails: four are text, so a swap would still
    // compile.
    login = {dialog->server(), dialog->username(), dialog->password(), dialog->database(), dialog->port()};
    return true;
  };
}

}  // namespace tirra::db
