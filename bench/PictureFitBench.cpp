// Fitting 200 photos of 24 megapixels (6000×4000 JPEGs, half of them with EXIF orientation 6) for
// a 1920×1080 frame: the pool running FitPicture on every core, handing the copies out in list
// order, against ImageMagick's `convert -auto-orient -resize 1920x1080` run over the same files by
// `xargs -P <cores>`. Both sides write JPEGs into a folder of their own; the photos are 4 distinct
// ones, each linked 50 times, so both read them from the page cache alike. ratio = sortena /
// convert. The folders go under $SORTENA_BENCH_DIR, else /tmp. Run: ./PictureFitBench
#include "CopyBenchFixture.h"
#include "extras/PictureFit.h"

#include <exiv2/exiv2.hpp>

#include <thread>

namespace {

using namespace sortena;
using namespace sortena::bench;

constexpr int kPhotos = 200;
constexpr int kDistinct = 4;
const PictureBox kBox{1920, 1080};

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

SourceFiles MakePhotos()
{
    SourceFiles files = MakeSourceFiles({"sortena-fit-bench-", "unused%d", 1, 0}, 0, 0);
    if (files.Root.empty())
        return files;
    for (int d = 0; d < kDistinct; ++d) {
        const std::string base = files.Root + "/base" + std::to_string(d) + ".jpg";
        // A gradient under noise: about as hard to code as a photo.
        const Process made = Spawn({"convert", "-size", "6000x4000", "gradient:navy-orange", "-seed",
                                    std::to_string(d + 1), "-attenuate", "0.3", "+noise", "Gaussian",
                                    "-quality", "90", base},
                                   true);
        if (!made.Succeeded) {
            files.Root.clear();
            return files;
        }
        if (d % 2) {
            auto image = Exiv2::ImageFactory::open(base);
            Exiv2::ExifData exif;
            exif["Exif.Image.Orientation"] = std::uint16_t(6);
            exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:06 07:08:09");
            image->setExifData(exif);
            image->writeMetadata();
        }
    }
    for (int i = 0; i < kPhotos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i);
        const std::string path = files.Src + name;
        std::filesystem::create_hard_link(files.Root + "/base" + std::to_string(i % kDistinct) + ".jpg", path);
        files.Names.push_back(name);
        files.Paths.push_back(path);
    }
    SyncFolder(files.Root);
    return files;
}

double FitAll(const SourceFiles& files)
{
    const auto start = Clock::now();
    const bool ok = EveryIndexInParallel(files.Paths.size(), Cores(), [&](std::size_t i) {
        const std::string out = files.OutSortena + "/" + files.Names[i];
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const PictureFitResult r = FitPicture(files.Paths[i], kBox, fd);
        close(fd);
        return r.Outcome == FitOutcome::Fitted;
    });
    return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

double ConvertAll(const SourceFiles& files)
{
    const std::string script = "cd \"$1\" && ls | xargs -P " + std::to_string(Cores()) +
                               " -I{} convert {} -auto-orient -resize 1920x1080 -quality 90 \"$2\"/{}";
    const Process run = Spawn({"sh", "-c", script, "sh", files.Src, files.OutCp}, true);
    return run.Succeeded ? run.Seconds : -1;
}

void BM_FitPhotos(benchmark::State& state)
{
    const SourceFiles files = MakePhotos();
    if (files.Root.empty()) {
        state.SkipWithError("the photos could not be made (is ImageMagick installed?)");
        return;
    }
    Race(state, files, kPhotos, 0,
         {{"sortena", files.OutSortena, [&] { return FitAll(files); }},
          {"convert", files.OutCp, [&] { return ConvertAll(files); }}});
}

}  // namespace

BENCHMARK(BM_FitPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
