// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart_menu.h"

#include "params/file_store.h"
#include "ui/message_presenter.h"
#include "charts/zoomable_chart_view.h"
#include "ui/kept_inputs.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string_view>
#include <utility>

// Gives a chart view a context menu that copies its picture to the clipboard or saves it as PNG or
// SVG. AttachChartMenu builds the menu; its save actions ask for a path and hand it to
// SaveChartPicture, which renders the view and writes the bytes, while the copy action renders an
// image directly. A cancelled file dialog ends the action without a message.
void CopyChartPicture(QChartView* view)
{
    QGuiApplication::clipboard()->setImage(RenderChartImage(view));
}

void SaveChartPicture(QWidget* owner, QChartView* view, const std::filesystem::path& path, PictureFormat format)
{
    // Checked before anything is rendered or written, so a refused path leaves the file there
    // untouched.
    if (const std::optional<QString> refusal = OutputRefusal(path)) {
        ShowErrorBox(owner, QStringLiteral("Не сохранено: ") + *refusal);
        return;
    }
    const QByteArray bytes = ChartPicture(view, format);
    try {
        // The view only points into `bytes`, which must outlive the call. The size is passed
        // because PNG data contains zero bytes.
        modalsynth::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& error) {
        ShowErrorBox(owner, QString::fromStdString(error.what()));
    }
}

QMenu* AttachChartMenu(QWidget* owner, QChartView* view, std::function<QString(const QString& extension)> fileName)
{
    auto* menu = new QMenu(owner);
    menu->addAction(QStringLiteral("Скопировать график в буфер"), owner, [view] { CopyChartPicture(view); });
    for (const auto& [format, name] : {std::pair(PictureFormat::Png, QStringLiteral("PNG")),
                                       std::pair(PictureFormat::Svg, QStringLiteral("SVG"))}) {
        // Everything is captured by value, since the loop variables and `fileName` are gone when
        // the action fires. The name is asked for at each click, so it can follow what the chart
        // shows then.
        menu->addAction(QStringLiteral("Сохранить как %1…").arg(name), owner, [owner, view, fileName, format, name] {
            if (const std::optional<std::filesystem::path> path = AskSaveFile(
                    owner, QString(), fileName(name.toLower()), QStringLiteral("%1 (*.%2)").arg(name, name.toLower())))
                SaveChartPicture(owner, view, *path, format);
        });
    }
    if (auto* zoomable = qobject_cast<ZoomableChartView*>(view))
        menu->addAction(zoomable->ResetAction());
    // Without this policy the view does not emit customContextMenuRequested.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, owner,
                     [menu, view](const QPoint& at) { menu->exec(view->mapToGlobal(at)); });
    return menu;
}
