#include "e2e/damage.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <span>

namespace {

using Bytes = std::vector<uchar>;

constexpr int kHeaderBytes = 200;

template <typename List>
auto pick(const List& list, cv::RNG& random) {
    return list.at(random(list.size()));
}

cv::Point anyPoint(const cv::Mat& image, cv::RNG& random) {
    return {random.uniform(0, image.cols), random.uniform(0, image.rows)};
}

cv::Rect anyRect(const cv::Mat& image, cv::RNG& random) {
    return cv::Rect(anyPoint(image, random), anyPoint(image, random)) + cv::Size(1, 1);
}

cv::Scalar anyInk(cv::RNG& random) {
    return pick(std::array{cv::Scalar::all(0), cv::Scalar::all(128), cv::Scalar::all(255), cv::Scalar(0, 0, 255)},
                random);
}

void scribble(cv::Mat& image, cv::RNG& random) {
    const cv::Mat area = image(anyRect(image, random));
    for (int strokes = random.uniform(1, 60); strokes > 0; --strokes)
        cv::line(area, anyPoint(area, random), anyPoint(area, random), anyInk(random), random.uniform(1, 8));
}

// Filled they look like locating marks and pencil fills, empty like the frames of questions.
void drawBoxes(cv::Mat& image, cv::RNG& random) {
    const int largest = pick(std::array{15, 50, 400}, random);
    const int thickness = pick(std::array{-1, 1, 3}, random);
    for (int boxes = random.uniform(1, 4000 / largest); boxes > 0; --boxes) {
        const cv::Size size(random.uniform(1, largest), random.uniform(1, largest));
        cv::rectangle(image, cv::Rect(anyPoint(image, random), size), cv::Scalar::all(0), thickness);
    }
}

void blot(cv::Mat& image, cv::RNG& random) {
    image(anyRect(image, random)) = anyInk(random);
}

void pasteElsewhere(cv::Mat& image, cv::RNG& random) {
    const cv::Rect piece = anyRect(image, random);
    const cv::Point to(random.uniform(0, image.cols - piece.width + 1),
                       random.uniform(0, image.rows - piece.height + 1));
    image(piece).clone().copyTo(image(cv::Rect(to, piece.size())));
}

void crop(cv::Mat& image, cv::RNG& random) {
    const int reach = pick(std::array{2, 8, 30}, random);
    const auto margin = [&](int side) { return random.uniform(0, (side - 1) / reach + 1); };
    image = image(cv::Range(margin(image.rows), image.rows - margin(image.rows)),
                  cv::Range(margin(image.cols), image.cols - margin(image.cols)));
}

void stretch(cv::Mat& image, cv::RNG& random) {
    const auto odd = [&](int side) {
        return pick(std::array{1, 7, side / 3, side * 9 / 10, side, side * 11 / 10, 3001}, random);
    };
    cv::resize(image, image, {std::max(1, odd(image.cols)), std::max(1, odd(image.rows))});
}

void turn(cv::Mat& image, cv::RNG& random) {
    const double degrees = pick(std::array{0, 90, 180}, random) + random.gaussian(8);
    const cv::Mat turning = cv::getRotationMatrix2D(cv::Point(image.size() / 2), degrees, random.uniform(0.8, 1.05));
    cv::warpAffine(image, image, turning, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, anyInk(random));
}

void spoilExposure(cv::Mat& image, cv::RNG& random) {
    cv::Mat noise(image.size(), CV_16SC3);
    random.fill(noise, cv::RNG::NORMAL, random.uniform(-100, 100), random.uniform(0, 60));
    cv::add(image * random.uniform(0.3, 1.5), noise, image, cv::noArray(), image.type());
}

Bytes encoded(cv::Mat image, cv::RNG& random) {
    const std::string format = pick(std::array{".jpg", ".jpg", ".png", ".bmp", ".tif"}, random);
    if (random(3) == 0)
        cv::cvtColor(image, image, pick(std::array{cv::COLOR_BGR2GRAY, cv::COLOR_BGR2BGRA}, random));
    if ((format == ".png" || format == ".tif") && random(4) == 0)
        image.convertTo(image, CV_16U, 257);
    Bytes file;
    cv::imencode(format, image, file,
                 {cv::IMWRITE_JPEG_QUALITY, random.uniform(5, 96), cv::IMWRITE_JPEG_PROGRESSIVE, random.uniform(0, 2)});
    return file;
}

void cutShort(Bytes& file, cv::RNG& random) {
    file.resize(random(file.size()));
}

void flipBitsOf(std::span<uchar> bytes, int count, cv::RNG& random) {
    for (; count > 0; --count)
        bytes[random(bytes.size())] ^= 1 << random(8);
}

void flipBits(Bytes& file, cv::RNG& random) {
    flipBitsOf(file, pick(std::array{1, 10, 1000}, random), random);
}

// A TIFF file has its directory at the end.
void spoilHeader(Bytes& file, cv::RNG& random) {
    const size_t length = std::min<size_t>(kHeaderBytes, file.size());
    flipBitsOf(file[0] == 'I' ? std::span(file).last(length) : std::span(file).first(length), 2, random);
}

constexpr std::array kImageDamage{scribble, drawBoxes, blot, pasteElsewhere, crop, stretch, turn, spoilExposure};
constexpr std::array kFileDamage{cutShort, flipBits, spoilHeader};

}  // namespace

std::string damagedFile(const cv::Mat& scan, cv::RNG& random) {
    // Most of the damage is to the picture, as only a file that loads gets as far as the readers.
    const bool inFile = random(4) == 0;
    cv::Mat image = scan.clone();
    for (int harms = inFile ? 0 : random.uniform(1, 3); harms > 0; --harms)
        pick(kImageDamage, random)(image, random);
    Bytes file = encoded(image, random);
    if (inFile)
        pick(kFileDamage, random)(file, random);
    return {file.begin(), file.end()};
}
