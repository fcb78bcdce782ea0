#!/usr/bin/perl
# Every file that names a standard symbol includes the symbol's standard header itself or through
# the project's own headers. A standard header that brings in another is no promise: libstdc++ 14
# no longer brings <cstdint> with the others, libc++ drops more with each release, and the test
# build's precompiled header includes them all for every file, so no compile here would notice.
# Reads only the sources (perl-base, no modules): seconds for the whole tree, one processor.
# Usage: check_includes.pl <source root>; lists each file, symbol and header, fails when any.
use strict;
use warnings;

my $root = shift // '.';
$root =~ s{/+$}{};
chdir $root or die "no folder $root\n";

# Symbols and the headers that declare them (any one will do). "std::x" is the qualified name;
# "x(" a C function, called with or without std::; a bare word a C name or macro. Names that
# nearly every standard header declares (size_t, std::move, std::begin) are left out: no library
# drops them.
sub std { map { "std::$_" } @_ }
my @table = (
    ['cstdint stdint.h cinttypes inttypes.h',
        (map { ($_, "std::$_") } map { ("int${_}_t", "uint${_}_t", "int_least${_}_t", "uint_least${_}_t", "int_fast${_}_t", "uint_fast${_}_t") } 8, 16, 32, 64),
        qw(intptr_t uintptr_t intmax_t uintmax_t std::intptr_t std::uintptr_t std::intmax_t std::uintmax_t SIZE_MAX PTRDIFF_MAX PTRDIFF_MIN
           INTPTR_MAX UINTPTR_MAX INTMAX_MAX UINTMAX_MAX),
        (map { ("INT${_}_MAX", "INT${_}_MIN", "UINT${_}_MAX", "INT${_}_C(", "UINT${_}_C(") } 8, 16, 32, 64)],
    ['cstring string.h', map { "$_(" } qw(memcpy memmove memset memcmp memchr strlen strcmp strncmp strchr strrchr strstr
        strcpy strncpy strcat strncat strerror strspn strcspn strpbrk strtok strcoll strxfrm)],
    ['cstdio stdio.h', (map { "$_(" } qw(printf sprintf snprintf vsnprintf vsprintf fprintf vfprintf fopen fclose fread
        fwrite fflush fputs fgets fgetc fputc getc putc fseek ftell feof ferror fscanf sscanf fileno fdopen perror tmpfile
        popen pclose puts)), qw(FILE std::FILE std::rename)],
    # std::remove is <algorithm>'s on a range and <cstdio>'s on a file name.
    ['algorithm cstdio stdio.h', 'std::remove'],
    ['cstdlib stdlib.h', (map { "$_(" } qw(getenv setenv unsetenv malloc calloc realloc free abort atexit strtol strtoul
        strtoll strtoull strtod strtof strtold atoi atol qsort bsearch mkstemp mkdtemp realpath)),
        qw(EXIT_SUCCESS EXIT_FAILURE std::exit)],
    ['cerrno errno.h', qw(errno EINTR EAGAIN ENOENT EEXIST EACCES EPERM ENOSPC EBADF EINVAL EISDIR ENOTDIR EXDEV
        ENAMETOOLONG ELOOP ENOTEMPTY EWOULDBLOCK ERANGE ENOMEM EIO EROFS EMFILE EDQUOT EBUSY ENOSYS EPIPE ECHILD ESRCH
        EOVERFLOW EFBIG)],
    ['climits limits.h', (map { ("${_}_MAX", "${_}_MIN") } qw(CHAR SCHAR UCHAR SHRT USHRT INT UINT LONG ULONG LLONG ULLONG)),
        qw(PATH_MAX SSIZE_MAX CHAR_BIT)],
    ['cfloat float.h', map { my $t = $_; map { "${t}_$_" } qw(MAX MIN EPSILON DIG MANT_DIG TRUE_MIN) } qw(FLT DBL LDBL)],
    ['cmath math.h', (map { "std::$_(" } qw(sqrt pow floor ceil round lround llround trunc fabs log log2 log10 log1p exp
        exp2 expm1 sin cos tan asin acos atan atan2 sinh cosh tanh hypot fmod remainder isnan isinf isfinite isnormal
        signbit nan copysign lrint llrint rint nearbyint fmin fmax fma cbrt frexp ldexp modf nextafter)),
        qw(M_PI M_E M_SQRT2 M_LN2 M_LN10 HUGE_VAL HUGE_VALF NAN INFINITY)],
    ['cctype ctype.h locale', map { "$_(" } qw(isalpha isdigit isspace isalnum isupper islower isxdigit isprint ispunct
        iscntrl isgraph isblank toupper tolower)],
    ['ctime time.h', std(qw(time_t tm clock_t timespec)), map { "$_(" } qw(strftime mktime timegm localtime localtime_r
        gmtime gmtime_r difftime clock_gettime nanosleep)],
    ['cstdarg stdarg.h', qw[std::va_list va_start( va_end( va_arg( va_copy(]],
    ['cassert assert.h', 'assert('],
    ['clocale locale.h', 'setlocale('],
    ['cstddef stddef.h', std(qw(byte nullptr_t max_align_t)), 'offsetof('],
    ['functional', std(qw(function bind bind_front invoke ref cref reference_wrapper mem_fn not_fn placeholders identity))],
    ['memory', std(qw(unique_ptr shared_ptr weak_ptr make_unique make_shared make_unique_for_overwrite
        enable_shared_from_this allocator addressof default_delete static_pointer_cast dynamic_pointer_cast
        const_pointer_cast uninitialized_copy uninitialized_fill uninitialized_move uninitialized_default_construct
        uninitialized_value_construct destroy_at construct_at))],
    ['optional', std(qw(optional nullopt nullopt_t make_optional bad_optional_access))],
    ['variant', std(qw(variant visit holds_alternative get_if monostate variant_size variant_size_v
        variant_alternative variant_alternative_t bad_variant_access))],
    ['any', std(qw(any any_cast))],
    ['vector', 'std::vector'],
    ['map', std(qw(map multimap))],
    ['set', std(qw(set multiset))],
    ['unordered_map', std(qw(unordered_map unordered_multimap))],
    ['unordered_set', std(qw(unordered_set unordered_multiset))],
    ['deque', 'std::deque'],
    ['list', 'std::list'],
    ['forward_list', 'std::forward_list'],
    ['queue', std(qw(queue priority_queue))],
    ['stack', 'std::stack'],
    ['array', std(qw(array to_array))],
    ['span', std(qw(span dynamic_extent))],
    ['bitset', 'std::bitset'],
    ['tuple', std(qw(tuple make_tuple tie apply forward_as_tuple tuple_cat ignore))],
    ['utility map unordered_map tuple', std(qw(pair make_pair))],
    ['utility', std(qw(exchange as_const index_sequence make_index_sequence integer_sequence make_integer_sequence
        index_sequence_for in_place in_place_t in_place_type in_place_index to_underlying cmp_less cmp_greater cmp_equal
        cmp_not_equal cmp_less_equal cmp_greater_equal in_range unreachable))],
    ['string', std(qw(basic_string string wstring u8string u16string u32string to_string to_wstring stoi stol stoll stoul
        stoull stof stod stold getline))],
    ['string_view string', std(qw(basic_string_view string_view wstring_view u8string_view u16string_view u32string_view))],
    ['algorithm', std(qw(min max minmax clamp sort stable_sort partial_sort nth_element find find_if find_if_not
        find_first_of find_end count count_if copy copy_n copy_if copy_backward move_backward fill fill_n transform
        remove_if remove_copy remove_copy_if unique unique_copy reverse reverse_copy rotate any_of all_of none_of for_each
        for_each_n lower_bound upper_bound equal_range binary_search min_element max_element minmax_element equal mismatch
        search search_n replace replace_if replace_copy partition stable_partition is_sorted is_sorted_until
        is_permutation lexicographical_compare generate generate_n shuffle sample includes set_difference
        set_intersection set_union set_symmetric_difference merge inplace_merge adjacent_find swap_ranges make_heap
        push_heap pop_heap sort_heap next_permutation prev_permutation))],
    ['numeric', std(qw(accumulate iota gcd lcm partial_sum inner_product reduce transform_reduce midpoint
        adjacent_difference inclusive_scan exclusive_scan))],
    ['limits', 'std::numeric_limits'],
    ['iterator', std(qw(back_inserter front_inserter inserter distance advance next prev reverse_iterator
        make_reverse_iterator istreambuf_iterator ostreambuf_iterator istream_iterator ostream_iterator iterator_traits
        make_move_iterator move_iterator bidirectional_iterator_tag random_access_iterator_tag forward_iterator_tag
        input_iterator_tag output_iterator_tag contiguous_iterator_tag))],
    ['type_traits', std(qw(is_same is_same_v enable_if enable_if_t decay decay_t remove_cvref remove_cvref_t remove_cv
        remove_cv_t remove_reference remove_reference_t remove_pointer_t remove_const_t remove_extent_t conditional
        conditional_t underlying_type underlying_type_t common_type common_type_t invoke_result invoke_result_t
        integral_constant bool_constant true_type false_type void_t make_signed_t make_unsigned_t type_identity
        type_identity_t add_const_t add_pointer_t add_lvalue_reference_t conjunction_v disjunction_v negation_v
        aligned_storage_t alignment_of_v extent_v is_constant_evaluated),
        map { ("is_$_", "is_${_}_v") } qw(integral floating_point arithmetic enum scoped_enum signed unsigned pointer
        reference lvalue_reference rvalue_reference array class union function void const volatile empty polymorphic
        abstract final aggregate standard_layout trivial trivially_copyable trivially_destructible
        trivially_default_constructible base_of convertible invocable nothrow_invocable constructible
        default_constructible copy_constructible move_constructible nothrow_move_constructible
        nothrow_default_constructible assignable copy_assignable move_assignable nothrow_move_assignable destructible
        member_pointer member_function_pointer member_object_pointer null_pointer fundamental scalar object compound
        nothrow_constructible nothrow_copy_constructible bounded_array unbounded_array))],
    ['concepts', std(qw(same_as convertible_to integral signed_integral unsigned_integral floating_point derived_from
        invocable regular_invocable predicate default_initializable copyable movable totally_ordered equality_comparable))],
    ['bit', std(qw(bit_cast popcount countl_zero countr_zero countl_one countr_one endian rotl rotr has_single_bit
        bit_width bit_ceil bit_floor byteswap))],
    ['numbers', 'std::numbers'],
    ['charconv', std(qw(from_chars to_chars chars_format from_chars_result to_chars_result))],
    ['chrono', qw(std::chrono chrono_literals)],
    ['thread', std(qw(thread jthread this_thread))],
    ['mutex condition_variable shared_mutex', std(qw(mutex recursive_mutex timed_mutex recursive_timed_mutex lock_guard
        scoped_lock call_once once_flag try_lock defer_lock adopt_lock try_to_lock unique_lock))],
    ['shared_mutex', std(qw(shared_mutex shared_timed_mutex shared_lock))],
    ['condition_variable', std(qw(condition_variable condition_variable_any cv_status))],
    ['atomic', std(qw(atomic atomic_flag atomic_bool atomic_int atomic_uint atomic_size_t atomic_thread_fence atomic_ref
        memory_order memory_order_relaxed memory_order_acquire memory_order_release memory_order_acq_rel
        memory_order_seq_cst))],
    ['future', std(qw(future promise async packaged_task shared_future launch future_status))],
    ['semaphore', std(qw(counting_semaphore binary_semaphore))],
    ['latch', 'std::latch'],
    ['barrier', 'std::barrier'],
    ['filesystem', 'std::filesystem'],
    ['fstream', std(qw(ifstream ofstream fstream basic_ifstream basic_ofstream basic_fstream filebuf))],
    ['sstream', std(qw(stringstream istringstream ostringstream stringbuf basic_stringstream basic_istringstream
        basic_ostringstream))],
    ['iostream', std(qw(cout cerr cin clog wcout wcerr))],
    ['ostream iostream sstream fstream', std(qw(ostream endl flush ends))],
    ['istream iostream sstream fstream', std(qw(istream ws))],
    ['iomanip', std(qw(setw setfill setprecision setbase put_time get_time quoted put_money get_money resetiosflags
        setiosflags))],
    ['ios istream ostream iostream sstream fstream iomanip', std(qw(ios_base ios streamsize streamoff fixed scientific
        hexfloat defaultfloat dec hex oct boolalpha noboolalpha showpoint left right internal uppercase nouppercase))],
    ['locale ios istream ostream iostream sstream fstream iomanip', std(qw(locale use_facet has_facet codecvt
        codecvt_utf8 codecvt_utf8_utf16 ctype numpunct collate))],
    ['regex', std(qw(regex wregex regex_match regex_search regex_replace smatch cmatch sregex_iterator
        sregex_token_iterator regex_constants regex_error))],
    ['random', std(qw(mt19937 mt19937_64 minstd_rand minstd_rand0 random_device default_random_engine seed_seq
        generate_canonical uniform_int_distribution uniform_real_distribution normal_distribution
        bernoulli_distribution discrete_distribution poisson_distribution))],
    ['stdexcept system_error future filesystem', std(qw(runtime_error logic_error out_of_range invalid_argument
        length_error range_error overflow_error domain_error underflow_error))],
    ['exception stdexcept system_error new typeinfo future filesystem', std(qw(exception exception_ptr current_exception
        rethrow_exception make_exception_ptr terminate set_terminate uncaught_exceptions nested_exception
        throw_with_nested rethrow_if_nested))],
    ['new memory', std(qw(bad_alloc nothrow nothrow_t align_val_t launder bad_array_new_length
        hardware_constructive_interference_size hardware_destructive_interference_size get_new_handler set_new_handler))],
    ['system_error filesystem', std(qw(error_code error_condition system_error error_category system_category
        generic_category errc make_error_code make_error_condition))],
    ['typeindex', 'std::type_index'],
    ['typeinfo', std(qw(type_info bad_cast bad_typeid))],
    ['source_location', 'std::source_location'],
    ['csignal signal.h sys/wait.h', std(qw(signal raise sig_atomic_t)), (map { "$_(" } qw(signal raise sigaction
        sigemptyset sigaddset sigprocmask pthread_sigmask kill)), qw(SIGINT SIGTERM SIGKILL SIGHUP SIGPIPE SIGCHLD SIGUSR1
        SIGUSR2 SIGALRM SIGSEGV SIGABRT)],
);

# Standard headers and the ones the standard lets each bring for certain.
my %implies = (
    cinttypes => ['cstdint'], 'inttypes.h' => ['stdint.h'],
    iostream => [qw(ios istream ostream streambuf)], istream => [qw(ios ostream streambuf)],
    ostream => [qw(ios streambuf)], sstream => [qw(ios istream ostream streambuf string)],
    fstream => [qw(ios istream ostream streambuf)], iomanip => [qw(ios)],
    ios => [qw(iosfwd)], 'bits/stdc++.h' => [],
);

# Folders that are not the project's code, or not compiled (the precompiled header's own files).
my %skip_folder = map { $_ => 1 } qw(.git build cmake/pch fuzz/corpus);

my @files;
sub walk {
    my ($dir) = @_;
    opendir(my $dh, $dir eq '' ? '.' : $dir) or return;
    my @names = sort grep { !/^\.\.?$/ } readdir $dh;
    closedir $dh;
    for my $name (@names) {
        my $path = $dir eq '' ? $name : "$dir/$name";
        if (-d $path && !-l $path) {
            next if $skip_folder{$path} || $name =~ /^build/ || $name =~ /^\./;
            walk($path);
        } elsif ($name =~ /\.(?:cpp|h|hpp|cc)$/) {
            push @files, $path;
        }
    }
}
walk('');

my (%code, %std_includes, %project_includes);
for my $file (@files) {
    open(my $fh, '<', $file) or die "$file: $!\n";
    local $/;
    my $text = <$fh>;
    close $fh;
    my (@std, @project);
    my $dir = $file =~ m{^(.*)/} ? $1 : '';
    while ($text =~ /^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]/mg) {
        my ($kind, $name) = ($1, $2);
        my $found;
        for my $candidate ($dir eq '' ? () : ("$dir/$name"), $name) {
            if (-f $candidate) { $found = $candidate; last; }
        }
        if (defined $found) {
            $found =~ s{(^|/)\./}{$1}g;
            1 while $found =~ s{[^/]+/\.\./}{};
            push @project, $found;
        } elsif ($kind eq '<') {
            push @std, $name;
        }
    }
    $std_includes{$file} = \@std;
    $project_includes{$file} = \@project;
    # Comments, string and character literals, and preprocessor lines go; raw strings first.
    $text =~ s/R"([^(\s]*)\(.*?\)\1"/""/gs;
    $text =~ s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'}{
        my $m = $&; $m =~ m{^/\*} ? "\n" x ($m =~ tr/\n//) . ' ' : $m =~ m{^//} ? '' : '""'}gse;
    $text =~ s/^[ \t]*#[^\n]*(?:\\\n[^\n]*)*//mg;
    $code{$file} = $text;
}

# The standard headers a file reaches: its own and those of every project header it reaches.
my %reach;
sub reached {
    my ($file) = @_;
    return $reach{$file} if $reach{$file};
    my %seen = ($file => 1);
    my @todo = ($file);
    my %headers;
    while (defined(my $f = shift @todo)) {
        next unless $std_includes{$f};
        for my $h (@{ $std_includes{$f} }) {
            my @more = ($h);
            while (defined(my $x = shift @more)) {
                next if $headers{$x}++;
                push @more, @{ $implies{$x} // [] };
            }
        }
        for my $p (@{ $project_includes{$f} }) {
            push @todo, $p unless $seen{$p}++;
        }
    }
    return $reach{$file} = \%headers;
}

# Each header's names as one alternation of literals, which perl matches in one pass (a pattern
# of optional parts is tried at every position, a hundred times slower). A function matches only
# when called, with or without std::.
my (@patterns, %call);
for my $entry (@table) {
    my ($wanted, @names) = @$entry;
    my @words;
    for my $name (@names) {
        if ($name =~ /^(std::)?(\w+)\($/) {
            my @forms = $1 ? ("std::$2") : ($2, "std::$2");
            push @words, @forms;
            $call{$_} = 1 for @forms;
        } else {
            push @words, $name;
        }
    }
    my $alternatives = join '|', map { quotemeta } sort { length $b <=> length $a } @words;
    push @patterns, [qr/(?:$alternatives)\b/, [split ' ', $wanted]];
}

my @faults;
for my $file (@files) {
    my $headers = reached($file);
    my $code = $code{$file};
    for my $entry (@patterns) {
        my ($pattern, $wanted) = @$entry;
        next if grep { $headers->{$_} } @$wanted;
        while ($code =~ /$pattern/g) {
            my ($symbol, $start, $end) = ($&, $-[0], $+[0]);
            # A name of its own (mystrlen), a member (.free(), ->exit) or another namespace's
            # (Q::min); ::strlen is the C library's.
            my $before = substr($code, $start >= 4 ? $start - 4 : 0, $start >= 4 ? 4 : $start);
            next if $before =~ /\w$/ || ($symbol !~ /^std::/ && $before =~ /(?:\w::|\.|->)\s*$/);
            next if $call{$symbol} && substr($code, $end, 40) !~ /^\s*\(/;
            my $line = 1 + (substr($code, 0, $start) =~ tr/\n//);
            push @faults, sprintf("%s:%d: %s needs <%s>", $file, $line, $symbol, $wanted->[0]);
            last;
        }
    }
}
if (@faults) {
    print "These files name a standard symbol without including its header (themselves or through\n",
        "the project's headers); another compiler or library release will not find it:\n";
    print "$_\n" for @faults;
    exit 1;
}
printf "%d files include the standard headers of the symbols they name\n", scalar @files;
exit 0;
