#ifndef __full_client_nc_H
#define __full_client_nc_H
#include "zelrpc.h"

class proxy_Shapes : public SvcClient {

public:
	proxy_Shapes() : proxy_SvcClient("Shapes") {}
protected:
	proxy_Shapes(char* n) : proxy_SvcClient(n) {}
public:
	int import(char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	void fill(Point p, Table<int>& marks) {
		int numproc = 0;
		this->reimport();
		(*(SvcSocket*)this) << numproc << p << svcflush;
		(*(SvcSocket*)this) >> marks;
		this->close();
	}
	Flow<int> range(const Flow<int>& seed, const Table<double>& weights, const Flow<char*>& tags) {
		int numproc = 1;
		Flow<int> result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << seed << weights << tags << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		return result;
	}
	Table<short> sample(unsigned short step, char c) {
		int numproc = 2;
		Table<short> result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << step << c << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		return result;
	}
	int add(int a, int b) {
		int numproc = 3;
		int result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << a << b << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		return result;
	}
	void reset() {
		int numproc = 4;
		this->reimport();
		(*(SvcSocket*)this) << numproc << svcflush;
		this->close();
	}
	char* describe(char* what, unsigned int n, int& size) {
		int numproc = 5;
		char* result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << what << n << svcflush;
		(*(SvcSocket*)this) >> result >> size;
		this->close();
		return result;
	}
};
class proxy_Solids : public proxy_Shapes {

public:
	proxy_Solids() : proxy_Shapes("Solids") {}
protected:
	proxy_Solids(char* n) : proxy_Shapes(n) {}
public:
	int import(char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	double volume(Point base, double height) {
		int numproc = 6;
		double result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << base << height << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		return result;
	}
	Vector<Point> corners(char* name, char*& label) {
		int numproc = 7;
		Vector<Point> result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << name << svcflush;
		(*(SvcSocket*)this) >> result >> label;
		this->close();
		return result;
	}
};
class proxy_Sketch : public SvcClient {

public:
	proxy_Sketch() : proxy_SvcClient("Sketch") {}
protected:
	proxy_Sketch(char* n) : proxy_SvcClient(n) {}
public:
	int import(char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	void clear(int depth) {
		int numproc = 0;
		this->reimport();
		(*(SvcSocket*)this) << numproc << depth << svcflush;
		this->close();
	}
};
class proxy_Later : public SvcClient {

public:
	proxy_Later() : proxy_SvcClient("Later") {}
protected:
	proxy_Later(char* n) : proxy_SvcClient(n) {}
public:
	int import(char* filter) {
		return (this->SvcClient::import(filter)==-1) ?
			-1 :
			this->SvcClient::close();
	}
	int late() {
		int numproc = 0;
		int result;
		this->reimport();
		(*(SvcSocket*)this) << numproc << svcflush;
		(*(SvcSocket*)this) >> result;
		this->close();
		return result;
	}
};

#endif
