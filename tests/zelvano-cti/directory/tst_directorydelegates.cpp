// Item delegates of the directory views on real views (offscreen): the
// pictures chosen by role, hover background, spanned number rows, row
// heights, and an idle view that does not paint again.
#include "recordedlists.h"

#include "directory/cdritemdelegate.h"
#include "directory/contactitemdelegate.h"
#include "directory/contactsmodel.h"
#include "directory/customtreeview.h"
#include "directory/directoryroles.h"
#include "directory/extenfilterproxymodel.h"
#include "directory/extenitemdelegate.h"

#include <QPainter>
#include <QTest>

namespace {

// With these two sizes the picture square starts at y = (35 - 24) / 2 = 5 and ends at y = 28. The
// helpers below compute it the same way, so a changed constant moves the expected and the compared
// square together.
const int RowHeight = 35;
const QSize IconSize(24, 24);

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Runs on from the moment the filter is installed and is not reset, so a test reads it first
    // for zero and later for a rise.
    int paints = 0;

protected:
    // Returning false lets the event go on to the watched widget, so counting does not stop the
    // widget from painting.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One cell painted by the delegate on white.
QImage paintCell(const QStyledItemDelegate &delegate, QTreeView &view, const QModelIndex &index,
                 QStyle::State extra = QStyle::State_None)
{
    // Size and format match expectedPicture(), since two QImages of different format or size never
    // compare equal, whatever they show.
    QImage image(120, RowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    // Takes palette, font and direction from the viewport. It also fills in rect and state, so
    // both are set after it: otherwise the cell would have the viewport's size, and the real mouse
    // or focus could add a hover state the test did not ask for.
    option.initFrom(view.viewport());
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | extra;
    option.widget = &view;
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// The picture as the delegate should draw it, on white, in the same square
// (its left edge at left).
QImage expectedPicture(const char *resource, int left = 1)
{
    // The picture is scaled with the same smooth transformation the delegate is expected to use,
    // because the comparison is pixel by pixel and another scaling would already differ at the
    // edges.
    QImage image(120, RowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPixmap picture =
        QPixmap(QString::fromLatin1(resource)).scaled(IconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap(QRect(QPoint(left, (RowHeight - IconSize.height()) / 2), IconSize), picture);
    return image;
}

// Cuts out the 24 x 24 picture square, so text painted elsewhere in the cell does not take part in
// a picture comparison.
QImage square(const QImage &image, int left = 1)
{
    return image.copy(QRect(QPoint(left, (RowHeight - IconSize.height()) / 2), IconSize));
}

} // namespace

// The picture and background tests call a delegate's paint() directly on an image and need no
// window. The repaint, row height and screenshot tests show a real view, because spans, layout and
// paint events arise only there.
class TestDirectoryDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void extensionPictures_data();
    void extensionPictures();
    void numberRowPictures_data();
    void numberRowPictures();
    void contactPictures_data();
    void contactPictures();
    void hoverBackground_data();
    void hoverBackground();
    void sizeHints();
    void idleViewWithOpenNumberRowDoesNotRepaint();
    void callLogRowsHoldTwoLines();
    void callLogDurationInTheWindowsLanguage_data();
    void callLogDurationInTheWindowsLanguage();
    void screenshot();

private:
    // Filled once in initTestCase() and then read by the tests. Each test asks for its own model,
    // so the roles it sets are set on that model.
    std::unique_ptr<RecordedLists> m_lists;
    PhoneBookList m_books;
    PhoneBookEntryList m_extensions;
};

void TestDirectoryDelegates::initTestCase()
{
    m_lists = std::make_unique<RecordedLists>();
    m_books = m_lists->phonebook(RecordedLists::fixture("phonebook.xml"));
    m_extensions = m_lists->extensions(RecordedLists::fixture("extenlist.xml"));
    // Later tests address extensions by fixed row, up to row 2. A failure here makes Qt Test skip
    // the test functions, instead of letting them run on missing rows.
    QCOMPARE(m_extensions.size(), 3);
}

void TestDirectoryDelegates::extensionPictures_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    // A QVariant rather than a string, so that one row can hand over an invalid value: an
    // extension without a CTI report must show the same picture as one that reports "false".
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("picture");

    QTest::newRow("CTI logged in") << 0 << int(DirectoryRoles::CtiLoggedText) << QVariant("true")
                                   << ":/images/zctiReady.png";
    QTest::newRow("CTI busy") << 0 << int(DirectoryRoles::CtiLoggedText) << QVariant("busy")
                              << ":/images/zctiBusy.png";
    QTest::newRow("CTI not logged in") << 0 << int(DirectoryRoles::CtiLoggedText) << QVariant("false")
                                       << ":/images/zctiDisconnected.png";
    QTest::newRow("no report yet") << 0 << int(DirectoryRoles::CtiLoggedText) << QVariant()
                                   << ":/images/zctiDisconnected.png";
    QTest::newRow("favourite") << 7 << int(DirectoryRoles::Favourite) << QVariant("F")
                               << ":/images/favouriteSelected.png";
    QTest::newRow("not favourite") << 7 << int(DirectoryRoles::Favourite) << QVariant("N")
                                   << ":/images/favouriteUnselected.png";
}

void TestDirectoryDelegates::extensionPictures()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QString, picture);
    auto model = RecordedLists::extensionsModel(m_extensions, {});
    // The role is overwritten on the model before painting, because the delegate receives only an
    // index and has to find the state through it.
    model->setData(model->index(0, column), value, role);
    CustomTreeView view;
    view.setIconSize(IconSize);
    view.setModel(model.get());
    // Declared after the view it points to, so it is destroyed before the view. The other tests
    // here keep the same order.
    extenItemDelegate delegate(&view, RowHeight);
    const QImage cell = paintCell(delegate, view, model->index(0, column));
    // The star stands in the middle of its column, under its centred title.
    const int left = column == 7 ? (cell.width() - IconSize.width()) / 2 : 1;
    // For column 7 left is (120 - 24) / 2 = 48. The expected picture is drawn at the same place
    // and both squares are cut there, so a star drawn at the left edge fails.
    QCOMPARE(square(cell, left), square(expectedPicture(picture.toLatin1().constData(), left), left));
}

void TestDirectoryDelegates::numberRowPictures_data()
{
    // The row under the first extension. The pictures rely on that extension having a number, a
    // mobile and an e-mail address, in this order.
    QTest::addColumn<int>("child");
    QTest::addColumn<QString>("picture");
    QTest::newRow("extension number") << 0 << ":/images/fixedLine.png";
    QTest::newRow("mobile") << 1 << ":/images/mobileLine.png";
    QTest::newRow("e-mail address") << 2 << ":/images/mailEmpty.png";
}

void TestDirectoryDelegates::numberRowPictures()
{
    QFETCH(int, child);
    QFETCH(QString, picture);
    auto model = RecordedLists::extensionsModel(m_extensions, {});
    CustomTreeView view;
    view.setIconSize(IconSize);
    view.setModel(model.get());
    extenItemDelegate delegate(&view, RowHeight);
    const QModelIndex parent = model->index(0, 0);
    // The span must be missing before the cell is painted and present afterwards: painting the
    // number row is what sets it. Checking it first proves that neither the model nor the view had
    // set it already.
    QVERIFY(!view.isFirstColumnSpanned(child, parent));
    const QImage cell = paintCell(delegate, view, model->index(child, 0, parent));
    QCOMPARE(square(cell), square(expectedPicture(picture.toLatin1().constData())));
    // The number is written beside the picture, over the whole row.
    QVERIFY(cell.copy(IconSize.width() + 10, 0, 60, RowHeight) != square(expectedPicture(":/images/cancel.png")));
    QVERIFY(view.isFirstColumnSpanned(child, parent));
}

void TestDirectoryDelegates::contactPictures_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("picture");
    QTest::newRow("personal") << "1" << ":/images/contact.png";
    QTest::newRow("company book") << "-1" << ":/images/sharedContact.png";
    QTest::newRow("Outlook") << "-2" << ":/images/outlook.png";
}

void TestDirectoryDelegates::contactPictures()
{
    QFETCH(QString, type);
    QFETCH(QString, picture);
    // buildContactsModel() hands back a plain pointer that the caller owns, hence the unique_ptr.
    // It is declared before the view, so the model outlives the view that shows it.
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_books));
    // The kind is read from column 0 of the contact. Replacing it there lets one recorded contact
    // stand for the three kinds.
    model->setData(model->index(0, 0), type, DirectoryRoles::Kind);
    CustomTreeView view;
    view.setIconSize(IconSize);
    view.setModel(model.get());
    contactItemDelegate delegate(&view, RowHeight);
    QCOMPARE(square(paintCell(delegate, view, model->index(0, 0))),
             square(expectedPicture(picture.toLatin1().constData())));
}

void TestDirectoryDelegates::hoverBackground_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("background");
    QTest::newRow("hovered") << int(QStyle::State_MouseOver) << QColor(214, 237, 250);
    QTest::newRow("focused") << int(QStyle::State_HasFocus) << QColor(214, 237, 250);
    QTest::newRow("neither") << int(QStyle::State_None) << QColor(Qt::white);
    QTest::newRow("selected") << int(QStyle::State_Selected) << QColor(170, 211, 242);
    // Both states together must give the selection colour: selection wins over hover.
    QTest::newRow("selected and hovered") << int(QStyle::State_Selected | QStyle::State_MouseOver)
                                          << QColor(170, 211, 242);
}

void TestDirectoryDelegates::hoverBackground()
{
    QFETCH(int, state);
    QFETCH(QColor, background);
    auto model = RecordedLists::extensionsModel(m_extensions, {});
    CustomTreeView view;
    view.setModel(model.get());
    extenItemDelegate exten(&view, RowHeight);
    cdrItemDelegate cdr(RowHeight);
    contactItemDelegate contact(&view, RowHeight);
    // The casts give the braced list a single element type. Without them the three different
    // pointer types leave the loop nothing to deduce.
    for (const QStyledItemDelegate *delegate : {static_cast<QStyledItemDelegate *>(&exten),
                                                static_cast<QStyledItemDelegate *>(&cdr),
                                                static_cast<QStyledItemDelegate *>(&contact)}) {
        const QImage cell = paintCell(*delegate, view, model->index(0, 2), QStyle::State(state));
        // The sampled point lies near the right edge and above y = 5, where the picture square
        // begins, so it shows plain background.
        QCOMPARE(cell.pixelColor(118, 2), background);
        // The number is written in dark ink on it, selected or not.
        int darkest = 255;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                darkest = qMin(darkest, qGray(cell.pixel(x, y)));
        // The darkest background, the selected one, has a qGray value of (170 * 11 + 211 * 16 +
        // 242 * 5) / 32 = 201. A value under 100 can therefore come only from the writing.
        QVERIFY2(darkest < 100, qPrintable(QString::number(darkest)));
    }
}

void TestDirectoryDelegates::sizeHints()
{
    CustomTreeView view;
    extenItemDelegate exten(&view, RowHeight);
    contactItemDelegate contact(&view, RowHeight);
    cdrItemDelegate cdr(RowHeight);
    // A default option and an invalid index are enough for a size hint: the height comes from the
    // delegate's own setting, the width is a fixed minimum. The call-log delegate keeps to 35 here
    // too, as there is no cell text to make room for.
    QCOMPARE(exten.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(16, RowHeight));
    QCOMPARE(contact.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(16, RowHeight));
    QCOMPARE(cdr.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(30, RowHeight));
    exten.setRowHeight(40);
    QCOMPARE(exten.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(16, 40));
}

void TestDirectoryDelegates::idleViewWithOpenNumberRowDoesNotRepaint()
{
    auto model = RecordedLists::extensionsModel(m_extensions, {});
    // The view shows the proxy, so expand() and the span check below need proxy indexes. An index
    // of the source model would belong to a model the view does not know.
    ExtenFilterProxyModel proxy(DirectoryRoles::SearchText);
    proxy.setSourceModel(model.get());
    CustomTreeView view;
    view.setModel(&proxy);
    extenItemDelegate delegate(&view, RowHeight);
    view.setItemDelegate(&delegate);
    view.resize(500, 300);
    // Opened before the view is shown, so the number row is part of the first paint and its span
    // gets set there.
    view.expand(proxy.index(0, 0));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Let the first paints (and the span they set) settle.
    QTRY_VERIFY(view.isFirstColumnSpanned(0, proxy.index(0, 0)));
    // Setting a span updates the viewport, which posts one more paint. The wait lets that paint
    // pass before counting starts. A delegate that set the span again on each paint would keep the
    // view painting for ever, and this test would see it.
    QTest::qWait(50);

    PaintCounter counter;
    // An item view paints its rows on the viewport, so the filter goes there and not on the view
    // itself.
    view.viewport()->installEventFilter(&counter);
    QTest::qWait(300);
    QCOMPARE(counter.paints, 0);

    // A change still repaints.
    view.viewport()->update();
    // update() only posts a paint event, so the check is repeated while the event loop runs.
    QTRY_VERIFY(counter.paints > 0);
}

// A call-log cell holds a name over its number: the row is tall enough for
// both lines whatever height it was given.
void TestDirectoryDelegates::callLogRowsHoldTwoLines()
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("Mario Rossi\n0612345678"));
    model.setData(model.index(0, 1), QStringLiteral("01/12/2026 10:15\n00:02:31"));
    CustomTreeView view;
    QFont font = view.font();
    // A size in pixels keeps the text height independent of the screen's resolution setting.
    font.setPixelSize(16);
    view.setFont(font);
    view.setRootIsDecorated(false);
    view.setModel(&model);
    cdrItemDelegate delegate(RowHeight);
    view.setItemDelegate(&delegate);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int twoLines = 2 * view.fontMetrics().height();
    QVERIFY2(view.visualRect(model.index(0, 0)).height() >= twoLines,
             qPrintable(QStringLiteral("row %1 px, text %2 px").arg(view.visualRect(model.index(0, 0)).height()).arg(twoLines)));
    // A taller set height stays.
    delegate.setRowHeight(90);
    // The view keeps the row heights it has laid out, so it must lay out again to ask the delegate
    // for the new one. The result is exactly 90, which shows that two lines are a lower limit and
    // not a fixed height.
    view.doItemsLayout();
    QCOMPARE(view.visualRect(model.index(0, 0)).height(), 90);
}

void TestDirectoryDelegates::callLogDurationInTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("italian");
    QTest::addColumn<QString>("english");

    // The recorded text always closes with "secs". The Italian column changes the unit alone, the
    // English one also the label before the value.
    QTest::newRow("date and duration") << "2026-12-01 11:30\ndurata: 95 secs" << "2026-12-01 11:30\ndurata: 95 secondi"
                                       << "2026-12-01 11:30\nduration: 95 seconds";
    QTest::newRow("one second") << "2026-12-01 11:30\ndurata: 1 secs" << "2026-12-01 11:30\ndurata: 1 secondo"
                                << "2026-12-01 11:30\nduration: 1 second";
    QTest::newRow("no second") << "d\ndurata: 0 secs" << "d\ndurata: 0 secondi" << "d\nduration: 0 seconds";
    // Guards against judging the singular by a digit: 11 contains a 1 but still takes the plural.
    QTest::newRow("eleven seconds") << "d\ndurata: 11 secs" << "d\ndurata: 11 secondi" << "d\nduration: 11 seconds";
    // There are two blanks between label and unit here, so the value is present but empty and the
    // text is still converted. With a single blank, as in "durata: secs" below, there is no value
    // and the text stays.
    QTest::newRow("empty duration") << "d\ndurata:  secs" << "d\ndurata:  secondi" << "d\nduration:  seconds";
    // Only the duration that closes the cell is converted. The earlier one keeps its raw "1 secs",
    // even though it has the same form.
    QTest::newRow("the last of two durations") << "d\ndurata: 1 secs\ndurata: 2 secs"
                                               << "d\ndurata: 1 secs\ndurata: 2 secondi"
                                               << "d\ndurata: 1 secs\nduration: 2 seconds";
    QTest::newRow("a line break in the duration") << "d\ndurata: 5\nx secs" << "d\ndurata: 5\nx secs"
                                                  << "d\ndurata: 5\nx secs";
    QTest::newRow("unit without its value") << "d\ndurata: secs" << "d\ndurata: secs" << "d\ndurata: secs";
    QTest::newRow("no line before the duration") << "durata: 5 secs" << "durata: 5 secs" << "durata: 5 secs";
    QTest::newRow("another unit") << "d\ndurata: 5 min" << "d\ndurata: 5 min" << "d\ndurata: 5 min";
    QTest::newRow("a name, not a date") << "Mario Rossi\n0612345" << "Mario Rossi\n0612345" << "Mario Rossi\n0612345";
}

// The date cell's closing duration as the user reads it; whatever else a
// cell holds stays as it is.
void TestDirectoryDelegates::callLogDurationInTheWindowsLanguage()
{
    QFETCH(QString, cell);
    QTEST(cdrItemDelegate::readableCellText(cell), "italian");
    // The first template takes the value at %1. The second is used whole when the value is 1, so
    // it carries the number itself. Without templates, as in the line above, the Italian wording
    // is the default.
    QTEST(cdrItemDelegate::readableCellText(cell, QStringLiteral("duration: %1 seconds"),
                                            QStringLiteral("duration: 1 second")),
          "english");
}

void TestDirectoryDelegates::screenshot()
{
    auto model = RecordedLists::extensionsModel(m_extensions, {QStringLiteral("203")});
    model->setData(model->index(0, 0), QStringLiteral("true"), DirectoryRoles::CtiLoggedText);
    model->setData(model->index(2, 0), QStringLiteral("busy"), DirectoryRoles::CtiLoggedText);
    CustomTreeView view;
    view.setIconSize(IconSize);
    view.setModel(model.get());
    extenItemDelegate delegate(&view, RowHeight);
    view.setItemDelegate(&delegate);
    view.resize(560, 280);
    view.expand(model->index(0, 0));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Without this variable the views are still built, filled and shown, but no picture is
    // written.
    const QString file = qEnvironmentVariable("DIRECTORY_SCREENSHOTS");
    if (!file.isEmpty())
        view.grab().save(file + QStringLiteral("/extensions.png"));

    std::unique_ptr<QStandardItemModel> contacts(buildContactsModel(m_books));
    CustomTreeView contactsView;
    contactsView.setIconSize(IconSize);
    contactsView.setModel(contacts.get());
    contactItemDelegate contactDelegate(&contactsView, RowHeight);
    contactsView.setItemDelegate(&contactDelegate);
    contactsView.resize(560, 320);
    contactsView.expand(contacts->index(0, 0));
    contactsView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&contactsView));
    if (!file.isEmpty())
        contactsView.grab().save(file + QStringLiteral("/contacts.png"));
}

// The test class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestDirectoryDelegates)
#include "tst_directorydelegates.moc"
