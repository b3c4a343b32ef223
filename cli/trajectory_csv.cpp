#include "trajectory_csv.h"

#include "csv_number.h"
#include "exceptions.h"

#include <cerrno>
#include <cstring>

namespace modalsynth::cli {

TrajectoryCsv::TrajectoryCsv(std::string path) : path_(std::move(path)), out_(path_, std::ios::binary | std::ios::trunc)
{
    out_ << "t,y,z2,u\n";
}

void TrajectoryCsv::Row(const analysis::TrajectoryRow& row)
{
    out_ << CsvNumber(row.t) << ',' << CsvNumber(row.y) << ',' << CsvNumber(row.z2) << ',' << CsvNumber(row.u) << '\n';
}

void TrajectoryCsv::Finish()
{
    errno = 0;
    out_.close();
    if (!out_)
        throw Exception("Cannot write " + path_ + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

}  // namespace modalsynth::cli
