/*
 * Lays out the fields of a database connection on a form and moves their texts to and from a
 * DbConnection. The struct holds pointers to widgets placed on the form, so its copies share the
 * same fields and must not be used after the form is gone.
 */
#include "Sql/ConnectionFields.h"

#include "Sql/DbConnection.h"
#include "Views/Dialects.h"
#include "Views/OptionBar.h"

#include "KestrovaServer/Words.h"

#include <QGridLayout>
#include <QLineEdit>

ConnectionFields ConnectionFields::onForm(QWidget* form, const QString& prefix, const QString& databaseLabel) {
  auto* grid = new QGridLayout(form);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  const auto field = [&prefix](const char* name, const QString& placeholder = {}) {
    auto* f = new QLineEdit;
    f->setObjectName(prefix + QLatin1Char('.') + QLatin1String(name));
    f->setPlaceholderText(placeholder);
    return f;
  };
  ConnectionFields f;
  f.grid = grid;
  f.host = field("host", QStringLiteral("db.example.com"));
  f.port = field("port");
  f.database = field("database");
  f.service = field("service", QStringLiteral("ORCLPDB1"));
  f.schema = field("schema");
  f.user = field("user");
  f.password = field("password");
  f.password->setEchoMode(QLineEdit::Password);
  f.databaseBox = new FieldBox(databaseLabel, f.database);
  f.serviceBox = new FieldBox(L(QStringLiteral("서비스 이름")), f.service);
  grid->addWidget(new FieldBox(L(QStringLiteral("호스트")), f.host), 0, 0);
  grid->addWidget(new FieldBox(L(QStringLiteral("포트")), f.port), 0, 1);
  // Both boxes sit in the same cell, and setDialect shows exactly one of them, so it has to run
  // before the form is seen.
  grid->addWidget(f.databaseBox, 1, 0);
  grid->addWidget(f.serviceBox, 1, 0);
  grid->addWidget(new FieldBox(L(QStringLiteral("스키마(선택)")), f.schema), 1, 1);
  grid->addWidget(new FieldBox(L(QStringLiteral("사용자")), f.user), 2, 0);
  grid->addWidget(new FieldBox(L(QStringLiteral("비밀번호")), f.password), 2, 1);
  return f;
}

// The password is not filled in here, nor does readInto or onEdited cover it; the caller has to
// handle that field itself.
void ConnectionFields::show(const DbConnection& c) const {
  host->setText(c.host);
  port->setText(c.port);
  database->setText(c.database);
  service->setText(c.service);
  schema->setText(c.schema);
  user->setText(c.user);
}

// Hidden fields are read too, so a database name survives a switch to oracle and back.
void ConnectionFields::readInto(DbConnection& c) const {
  c.host = host->text();
  c.port = port->text();
  c.database = database->text();
  c.service = service->text();
  c.schema = schema->text();
  c.user = user->text();
}

void ConnectionFields::setDialect(const QString& dialect) const {
  const bool oracle = dialect == u"oracle";
  databaseBox->setVisible(!oracle);
  serviceBox->setVisible(oracle);
  port->setPlaceholderText(Dialects::port(dialect));
  schema->setPlaceholderText(dialect == u"postgresql" ? QStringLiteral("public")
                             : oracle                 ? L(QStringLiteral("소유자(사용자)"))
                                                      : QString());
}

void ConnectionFields::onEdited(QObject* context, const std::function<void()>& edited) const {
  // textEdited fires for typing but not for setText, so show doesn't count as an edit. The
  // connections end with the context object.
  for (QLineEdit* f : {host, port, database, service, schema, user})
    QObject::connect(f, &QLineEdit::textEdited, context, [edited] { edited(); });
}
