#include "trajectory_csv.h"

#include "csv_number.h"
#include "output_file.h"

#include <cerrno>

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
    errno = 0;  // the reason, if any, comes from the last flush
    CloseOutputFile(path_, out_);
}

}  // namespace modalsynth::cli
