#ifndef __full_client_nc_H
#define __full_client_nc_H
#include "zelrpc.h"

class proxy_Shapes : public SvcClient {
	// A call that fails (no connection, a broken one, no reply by the deadline, an
	// unreadable reply) returns zero, none or empty; callStatus() and callReason() then
	// tell why. setDeadline(milliseconds) bounds each call (30 s by default).

public:
	proxy_Shapes() : proxy_SvcClient("Shapes") {}
protected:
	proxy_Shapes(const char* n) : proxy_SvcClient(n) {}
public:
	int import(const char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	void paint(Point p, Table<int>& marks) {
		int numproc = 0;
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << p << svcflush;
		(*(SvcSocket*)this) >> marks;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(marks);
		}
	}
	Flow<int> range(const Flow<int>& seed, const Table<double>& weights, const Flow<char*>& tags) {
		int numproc = 1;
		Flow<int> result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << seed << weights << tags << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
		}
		return result;
	}
	Table<short> sample(unsigned short step, char c) {
		int numproc = 2;
		Table<short> result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << step << c << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
		}
		return result;
	}
	int add(int a, int b) {
		int numproc = 3;
		int result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << a << b << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
		}
		return result;
	}
	void reset() {
		int numproc = 4;
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << svcflush;
		this->close();
		this->callEnd();
	}
	char* describe(const char* what, unsigned int n, int& size) {
		int numproc = 5;
		char* result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << what << n << svcflush;
		(*(SvcSocket*)this) >> result >> size;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
			SvcReset(size);
		}
		return result;
	}
};
class proxy_Solids : public proxy_Shapes {

public:
	proxy_Solids() : proxy_Shapes("Solids") {}
protected:
	proxy_Solids(const char* n) : proxy_Shapes(n) {}
public:
	int import(const char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	double volume(Point base, double height) {
		int numproc = 6;
		double result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << base << height << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
		}
		return result;
	}
	Vector<Point> corners(const char* name, char*& label) {
		int numproc = 7;
		Vector<Point> result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << name << svcflush;
		(*(SvcSocket*)this) >> result >> label;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
			SvcReset(label);
		}
		return result;
	}
};
class proxy_Sketch : public SvcClient {
	// A call that fails (no connection, a broken one, no reply by the deadline, an
	// unreadable reply) returns zero, none or empty; callStatus() and callReason() then
	// tell why. setDeadline(milliseconds) bounds each call (30 s by default).

public:
	proxy_Sketch() : proxy_SvcClient("Sketch") {}
protected:
	proxy_Sketch(const char* n) : proxy_SvcClient(n) {}
public:
	int import(const char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	void clear(int depth) {
		int numproc = 0;
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << depth << svcflush;
		this->close();
		this->callEnd();
	}
};
class proxy_Later : public SvcClient {
	// A call that fails (no connection, a broken one, no reply by the deadline, an
	// unreadable reply) returns zero, none or empty; callStatus() and callReason() then
	// tell why. setDeadline(milliseconds) bounds each call (30 s by default).

public:
	proxy_Later() : proxy_SvcClient("Later") {}
protected:
	proxy_Later(const char* n) : proxy_SvcClient(n) {}
public:
	int import(const char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	int late() {
		int numproc = 0;
		int result{};
		this->reimport();
		this->callBegin();
		(*(SvcSocket*)this) << numproc << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		if (this->callEnd() != 0) {
			SvcReset(result);
		}
		return result;
	}
};

#endif
