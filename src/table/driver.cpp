#include "table/driver.h"

#include "extended/extended_real.h"
#include "textout/integer_image.h"
#include "textout/real_image.h"

void iio_put(std::int32_t item, field width, number_base base) {
  put_int(item, width, base);
}

// A Single real widens exactly to Extended real.
void fio_put(float item, field fore, field aft, field exp) {
  put_real(extended::fields_of(extended::from_single(item)), fore, aft, exp);
}

void put_row(generator_state& state, std::int32_t n) {
  // The value is drawn before anything of its row is written, so a failed check leaves only
  // whole rows behind.
  const float val = wichmann_hill(state);
  iio_put(n, 4, 10);
  put(separator);
  fio_put(val, 3, 7, 0);
  new_line(1);
}

void aleatab_k09() {
  generator_state state = initial_generator_state();
  put_line(opening_banner);
  for (std::int32_t n = 1; n <= table_rows; ++n) put_row(state, n);
  put_line(closing_banner);
}
