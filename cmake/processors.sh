# The table of platforms (processors.tsv beside this file) for the shell scripts, sourced:
#   platform_rows [SYSTEM]       the architectures, in the table's order (of SYSTEM alone: linux,
#                                windows)
#   platform_field ARCH COLUMN   that row's field of the column named by the header row; "-"
#                                prints nothing
# The columns are the table's header row: nothing here names them but the two it selects by.
platform_table="$(dirname "${BASH_SOURCE[0]}")/processors.tsv"

platform_rows() {
  awk -F '\t' -v kind="${1:-}" \
    '!/^#/ && NF && (kind == "" || $2 == kind) { print $1 }' "$platform_table"
}

platform_field() {
  awk -F '\t' -v row="$1" -v column="$2" '
    /^#architecture\t/ { sub(/^#/, ""); for (i = 1; i <= NF; i++) at[$i] = i; next }
    /^#/ { next }
    $1 == row {
      found = 1
      if (!(column in at)) { print "no column " column > "/dev/stderr"; exit 2 }
      if ($at[column] != "-") print $at[column]
    }
    END { if (!found) { print "no row " row > "/dev/stderr"; exit 2 } }' "$platform_table"
}
