// A build step of the Linux build, not part of the program: writes the small tray images'
// pixels as a C++ table, so that the program draws them without a PNG decoder.
//
//   tray_pixel_table <out.cpp> <normal|busy>:<side>:<file.png>...
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

// Gives the definition of one array, a line of source for each row of the image. The image must
// already have 32 bits a pixel, as rows are read as quint32.
QByteArray Table(const QString& name, const QImage& image) {
  QByteArray out = "alignas(16) const std::uint32_t " + name.toLatin1() + "[] = {";
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
    out += "\n   ";
    // Padded to eight digits: the value 1a is written as 0x0000001a. As the pixels are written as
    // numbers, not bytes, the compiler puts them in the byte order of its target.
    for (int x = 0; x < image.width(); ++x)
      out += QByteArray(" 0x") + QByteArray::number(row[x], 16).rightJustified(8, '0') + ',';
  }
  return out + "\n};\n\n";
}

}  // namespace

// Exits with 2 for a wrong command line and with 1 for a picture or output file that fails.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: tray_pixel_table <out.cpp> <normal|busy>:<side>:<file.png>...\n", stderr);
    return 2;
  }
  QByteArray tables;
  QByteArray rows;
  for (int i = 2; i < argc; ++i) {
    // A file path with a colon of its own splits into more than three parts and is refused.
    const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char(':'));
    if (parts.size() != 3 ||
        (parts[0] != QLatin1String("normal") && parts[0] != QLatin1String("busy"))) {
      std::fprintf(stderr, "tray_pixel_table: not <normal|busy>:<side>:<file>: %s\n", argv[i]);
      return 2;
    }
    // Text that is no number gives 0, which no loaded image has as its width, so the check below
    // refuses it.
    const int side = parts[1].toInt();
    QImage image(parts[2]);
    if (image.isNull() || image.width() != side || image.height() != side) {
      std::fprintf(stderr, "tray_pixel_table: %s is not a %d px square image\n",
                   qPrintable(parts[2]), side);
      return 1;
    }
    // A PNG may load in another pixel format. Table needs this one, and so does BuiltInPicture,
    // which wraps the compiled pixels as premultiplied ARGB32 without converting them.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString image_name =
        parts[0] == QLatin1String("busy") ? QStringLiteral("Busy") : QStringLiteral("Normal");
    // For busy:24 the array is kBusy24 and its row {TrayImage::Busy, 24, kBusy24}. Naming the same
    // image and side twice would define the array twice, and the written file would not compile.
    const QString name = QStringLiteral("k%1%2").arg(image_name).arg(side);
    tables += Table(name, image);
    rows += QStringLiteral("    {TrayImage::%1, %2, %3},\n")
                .arg(image_name)
                .arg(side)
                .arg(name)
                .toLatin1();
  }
  // Opened only after every picture has passed, so a bad one leaves an earlier output file as it
  // was.
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "tray_pixel_table: cannot write %s\n", argv[1]);
    return 1;
  }
  out.write(
      "// Written by the build (tray_pixel_table) from the tray's PNG images.\n"
      "#include \"platform/qt/qt_tray_pixels.h\"\n\n"
      "#include <cstddef>\n\n"
      "namespace koropon {\n\nnamespace {\n\n");
  // The arrays go before kEntries, whose rows refer to them by name.
  out.write(tables);
  out.write(
      "struct Entry {\n  TrayImage image;\n  int side;\n  const std::uint32_t* pixels;\n};\n\n"
      "const Entry kEntries[] = {\n");
  out.write(rows);
  out.write(
      "};\n\n}  // namespace\n\n"
      "const std::uint32_t* BuiltInTrayPixels(TrayImage image, int side) {\n"
      "  for (const Entry& entry : kEntries)\n"
      "    if (entry.image == image && entry.side == side) return entry.pixels;\n"
      "  return nullptr;\n}\n\n}  // namespace koropon\n");
  // The writes above are not checked one by one: error() tells of one that failed, and flush()
  // brings out a failure, such as a full disk, that buffering had put off.
  return out.error() == QFile::NoError && out.flush() ? 0 : 1;
}
