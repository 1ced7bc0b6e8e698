#include "app_entry.h"

#include "core/holders.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

QWidget *corvane_app_create_root()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("desktop-app-root"));
    auto *layout = new QVBoxLayout(root);
    auto *label = new QLabel(QStringLiteral("正在恢复登录状态"), root);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return root;
}

void corvane_app_shutdown()
{
    Holders::releaseAll();
}
